// The script class Shader: linear and sweep gradients and tiled image files,
// made by static factories and counted in "Shader.instances". Each object
// holds one reference on its shader, or none for a gradient of no colours,
// which a paint treats as no shader; the instance methods refuse such an
// object. Colours beyond the gradient's stop limit are ignored.
#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/drawing_counters.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/image_codec.h"
#include "graphics/paint_names.h"
#include "graphics/refcnt_binding.h"
#include "graphics/sk_shader.h"
#include "host/base/virtual_path.h"
#include "platform/file_kind.h"

namespace {

using namespace graphics_binding;

SkShader* shader_of(nolvek_vm* vm, nolvek_value self) {
  return native_of<SkShader>(vm, self, GraphicsModule::shader_slot);
}

// Integer members "x" and "y" of member `name` of points.
bool point_of(nolvek_vm* vm, nolvek_value points, const char* name, SkPoint* out, const char** refusal) {
  nolvek_value p = nolvek::value_is_object(points) ? nolvek::fetch_prop_by_name(vm, points, name) : 0;
  if (!p || !nolvek::value_is_object(p)) {
    *refusal = paint_names::kObjectRequired;
    return false;
  }
  nolvek_value x = nolvek::fetch_prop_by_name(vm, p, "x"), y = nolvek::fetch_prop_by_name(vm, p, "y");
  if (!nolvek::value_is_int(x) || !nolvek::value_is_int(y)) {
    *refusal = paint_names::kIntegerRequired;
    return false;
  }
  out->set(SkScalar(nolvek::value_to_int(x, 0)), SkScalar(nolvek::value_to_int(y, 0)));
  return true;
}

struct stops {
  std::vector<SkColor> colors;
  std::vector<SkScalar> positions;
  bool has_positions = false;
};

// Colours and positions, or a refusal message.
const char* read_stops(nolvek_vm* vm, nolvek_value colors, nolvek_value positions, stops* out) {
  if (!nolvek::value_is_array(colors)) return paint_names::kArrayRequired;
  bool null_positions = nolvek::value_is_null(positions);
  if (!null_positions && !nolvek::value_is_array(positions)) return paint_names::kArrayRequired;
  uint32_t n = nolvek::array_length(vm, colors);
  if (!null_positions && nolvek::array_length(vm, positions) != n) return paint_names::kLengthMismatch;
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
  return nullptr;
}

nolvek_value linear(nolvek_vm* vm) {
  nolvek::pinned cls;
  nolvek_value points = 0, colors = 0, positions = 0;
  nolvek::args(vm).read_pinned(cls).skip().read_value(points).read_value(colors).read_value(positions);
  SkPoint pts[2];
  const char* refusal = nullptr;
  if (!point_of(vm, points, "start", &pts[0], &refusal) || !point_of(vm, points, "end", &pts[1], &refusal))
    return fail(vm, refusal);
  stops s;
  if (const char* r = read_stops(vm, colors, positions, &s)) return fail(vm, r);
  SkShader* shader = SkGradientShader::CreateLinear(pts, s.colors.data(), s.has_positions ? s.positions.data() : nullptr,
                                                    int(s.colors.size()), SkShader::kClamp_TileMode);
  return counted_adopt<SkShader, shader_instances>(vm, cls, shader);
}

nolvek_value sweep(nolvek_vm* vm) {
  nolvek::pinned cls;
  int cx = 0, cy = 0;
  nolvek_value colors = 0, positions = 0;
  nolvek::args(vm).read_pinned(cls).skip().read_int(cx).read_int(cy).read_value(colors).read_value(positions);
  stops s;
  if (const char* r = read_stops(vm, colors, positions, &s)) return fail(vm, r);
  SkShader* shader = SkGradientShader::CreateSweep(SkScalar(cx), SkScalar(cy), s.colors.data(),
                                                   s.has_positions ? s.positions.data() : nullptr,
                                                   int(s.colors.size()));
  return counted_adopt<SkShader, shader_instances>(vm, cls, shader);
}

nolvek_value bitmap(nolvek_vm* vm) {
  nolvek::pinned cls;
  tool::wstring path;
  nolvek_value tile_x = 0, tile_y = 0;
  nolvek::args(vm).read_pinned(cls).skip().read_string(path).read_value(tile_x).read_value(tile_y);
  if (!nolvek::value_is_symbol(tile_x) || !nolvek::value_is_symbol(tile_y))
    return fail(vm, paint_names::kSymbolExpected);
  resolveVirtualPath(path, false);
  std::string real = utf8_of(path);
  if (!isNonDirectoryPath(real)) return fail_with(vm, graphics_names::kFileNotFound, real);
  int tx = symbol_choice(vm, tile_x, paint_names::kTileModes, paint_names::kSymbolExpected,
                         paint_names::kUnknownTileMode);
  if (tx < 0) return nolvek::make_undefined();
  int ty = symbol_choice(vm, tile_y, paint_names::kTileModes, paint_names::kSymbolExpected,
                         paint_names::kUnknownTileMode);
  if (ty < 0) return nolvek::make_undefined();
  SkBitmap decoded;
  if (!SkImageDecoder::DecodeFile(real.c_str(), &decoded, 1, SkImageDecoder::kDecodePixels_Mode))
    return nolvek::make_undefined();
  SkShader* shader = SkShader::CreateBitmapShader(decoded, SkShader::TileMode(tx), SkShader::TileMode(ty));
  if (!shader) return nolvek::make_undefined();
  return counted_adopt<SkShader, shader_instances>(vm, cls, shader);
}

nolvek_value set_local_matrix(nolvek_vm* vm) {
  nolvek_value self = 0, matrix = 0;
  nolvek::args(vm).read_value(self).skip().read_value(matrix);
  SkShader* shader = shader_of(vm, self);
  if (!shader) return nolvek::make_undefined();
  auto* m = argument_of<SkMatrix>(vm, matrix, GraphicsModule::matrix_slot, paint_names::kMatrixRequired);
  if (!m) return nolvek::make_undefined();
  shader->setLocalMatrix(*m);
  return self;
}

nolvek_value get_local_matrix(nolvek_vm* vm) {
  SkShader* shader = shader_of(vm, nolvek::args(vm).get(0));
  GraphicsModule* group = module_of(vm);
  if (!shader || !group) return nolvek::make_undefined();
  auto copy = std::make_unique<SkMatrix>();
  shader->getLocalMatrix(copy.get());
  nolvek_value object = group->newMatrix(copy.get());
  if (nolvek::native_data(object) != copy.get()) return nolvek::make_undefined();
  copy.release();  // the Matrix object owns it now
  return object;
}

nolvek_value reset_local_matrix(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  SkShader* shader = shader_of(vm, self);
  if (!shader) return nolvek::make_undefined();
  shader->resetLocalMatrix();
  return self;
}

nolvek_method_def shader_methods[] = {
    nolvek::method("linear", guarded<linear>),
    nolvek::method("sweep", guarded<sweep>),
    nolvek::method("bitmap", guarded<bitmap>),
    nolvek::method("setLocalMatrix", guarded<set_local_matrix>),
    nolvek::method("getLocalMatrix", get_local_matrix),
    nolvek::method("resetLocalMatrix", reset_local_matrix),
    nolvek::end_methods(),
};

}  // namespace

const nolvek_class_def shader_class = {"Shader",  shader_methods, nullptr, nullptr,
                                       nullptr,   nullptr,        counted_unref_finalizer<SkShader, shader_instances>,
                                       nullptr,   nullptr,        nullptr,
                                       0};
