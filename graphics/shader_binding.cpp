// The script class Shader: linear and sweep gradients and tiled image files,
// made by static factories and counted in "Shader.instances". Each object
// holds one reference on its shader, or none for a gradient of no colours,
// which a paint treats as no shader; the instance methods refuse such an
// object. Colours beyond the gradient's stop limit are ignored.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "graphics/drawing_counters.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/image_codec.h"
#include "graphics/paint_names.h"
#include "graphics/refcnt_binding.h"
#include "graphics/sk_shader.h"
#include "host/base/virtual_path.h"
#include "platform/file_kind.h"

namespace graphics_binding {
constinit const nolvek::kit::class_key shader_key{.refused = nolvek::kit::message::object_destroyed,
                                                  .not_class = graphics_names::kGraphicsClassRequiredText};
}  // namespace graphics_binding

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;

// Integer members "x" and "y" of member `name` of points.
SkPoint point_of(nolvek_vm* vm, nolvek_value points, const char* name) {
  nolvek_value p = nolvek::value_is_object(points) ? nolvek::fetch_prop_by_name(vm, points, name) : 0;
  if (!p || !nolvek::value_is_object(p)) kit::refuse(paint_names::kObjectRequired);
  nolvek_value x = nolvek::fetch_prop_by_name(vm, p, "x"), y = nolvek::fetch_prop_by_name(vm, p, "y");
  if (!nolvek::value_is_int(x) || !nolvek::value_is_int(y)) kit::refuse(paint_names::kIntegerRequired);
  return SkPoint::Make(SkScalar(nolvek::value_to_int(x, 0)), SkScalar(nolvek::value_to_int(y, 0)));
}

struct stops {
  std::vector<SkColor> colors;
  std::vector<SkScalar> positions;
  bool has_positions = false;
};

// The colours and the positions (null for none).
void read_stops(nolvek_vm* vm, nolvek_value colors, nolvek_value positions, stops* out) {
  if (!nolvek::value_is_array(colors)) kit::refuse(paint_names::kArrayRequired);
  bool null_positions = nolvek::value_is_null(positions);
  if (!null_positions && !nolvek::value_is_array(positions)) kit::refuse(paint_names::kArrayRequired);
  uint32_t n = nolvek::array_length(vm, colors);
  if (!null_positions && nolvek::array_length(vm, positions) != n) kit::refuse(paint_names::kLengthMismatch);
  n = std::min<uint32_t>(n, SkGradientShader::kMaxGradientStops);
  for (uint32_t i = 0; i < n; ++i)
    out->colors.push_back(SkColor(uint32_t(nolvek::value_to_int(nolvek::fetch_elem(vm, colors, i), 0))));
  if (!null_positions) {
    out->has_positions = true;
    for (uint32_t i = 0; i < n; ++i) {
      nolvek_value p = nolvek::fetch_elem(vm, positions, i);
      out->positions.push_back(nolvek::value_is_number(p) ? SkScalar(nolvek::value_to_float(p, 0)) : 0.f);
    }
  }
}

nolvek_value linear(kit::call& c) {
  nolvek_vm* vm = c.vm();
  nolvek_value points = c.value(0), colors = c.value(1), positions = c.value(2);
  SkPoint pts[2] = {point_of(vm, points, "start"), point_of(vm, points, "end")};
  stops s;
  read_stops(vm, colors, positions, &s);
  SkShader* shader = SkGradientShader::CreateLinear(pts, s.colors.data(), s.has_positions ? s.positions.data() : nullptr,
                                                    int(s.colors.size()), SkShader::kClamp_TileMode);
  return counted_adopt<SkShader, shader_instances>(c, shader);
}

nolvek_value sweep(kit::call& c) {
  int cx = c.integer(0), cy = c.integer(1);
  stops s;
  read_stops(c.vm(), c.value(2), c.value(3), &s);
  SkShader* shader = SkGradientShader::CreateSweep(SkScalar(cx), SkScalar(cy), s.colors.data(),
                                                   s.has_positions ? s.positions.data() : nullptr,
                                                   int(s.colors.size()));
  return counted_adopt<SkShader, shader_instances>(c, shader);
}

// Both tile modes must be symbols before the file is looked for, and the
// file must exist before their names are looked up.
nolvek_value bitmap(kit::call& c) {
  tool::wstring path = c.text(0);
  // A tile mode left out counts as an unknown name.
  int tx = c.has(1) ? kit::find_choice(c.value(1), paint_names::kTileModes) : -1;
  int ty = c.has(2) ? kit::find_choice(c.value(2), paint_names::kTileModes) : -1;
  if (tx == -2 || ty == -2) kit::refuse(kit::message::symbol_expected);
  resolveVirtualPath(path, false);
  std::string real = tool::utf8_of(path);
  if (!isNonDirectoryPath(real)) return fail_with(c.vm(), graphics_names::kFileNotFound, real);
  if (tx < 0 || ty < 0) kit::refuse(paint_names::kUnknownTileMode);
  SkBitmap decoded;
  if (!SkImageDecoder::DecodeFile(real.c_str(), &decoded, 1, SkImageDecoder::kDecodePixels_Mode))
    return nolvek::make_undefined();
  SkShader* shader = SkShader::CreateBitmapShader(decoded, SkShader::TileMode(tx), SkShader::TileMode(ty));
  if (!shader) return nolvek::make_undefined();
  return counted_adopt<SkShader, shader_instances>(c, shader);
}

nolvek_value set_local_matrix(kit::call& c, SkShader& shader) {
  shader.setLocalMatrix(kit::argument<SkMatrix>(c.value(0), matrix_key, graphics_names::kInstanceOfMatrixRequired));
  return c.self();
}

nolvek_value get_local_matrix(kit::call& c, SkShader& shader) {
  GraphicsModule* group = module_of(c.vm());
  if (!group) return nolvek::make_undefined();
  auto copy = std::make_unique<SkMatrix>();
  shader.getLocalMatrix(copy.get());
  nolvek_value object = group->newMatrix(copy.get());
  if (nolvek::native_data(object) != copy.get()) return nolvek::make_undefined();
  copy.release();  // the Matrix object owns it now
  return object;
}

nolvek_value reset_local_matrix(kit::call& c, SkShader& shader) {
  shader.resetLocalMatrix();
  return c.self();
}

nolvek_method_def shader_methods[] = {
    kit::class_method<shader_key, linear>("linear"),
    kit::class_method<shader_key, sweep>("sweep"),
    kit::class_method<shader_key, bitmap>("bitmap"),
    kit::method<shader_key, set_local_matrix>("setLocalMatrix"),
    kit::method<shader_key, get_local_matrix>("getLocalMatrix"),
    kit::method<shader_key, reset_local_matrix>("resetLocalMatrix"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def shader_class{.name = "Shader",
                                    .methods = shader_methods,
                                    .finalizer = counted_unref_finalizer<SkShader, shader_instances>,
                                    .key = &shader_key};
