// The script class Bitmap over SkBitmap: each object owns one heap bitmap
// (sharing pixels with its copies) and is counted in "Bitmap.instances".
// Scripts get bitmaps from the static factories and from resize only; the
// class has no constructor, so an object made with `new` holds nothing and
// every member refuses it. toFile answers whether the file was written.
#include <memory>

#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "graphics/bitmap_ops.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/native_object.h"
#include "graphics/screen_bitmap.h"
#include "host/base/virtual_path.h"

namespace graphics_binding {
constinit const nolvek::kit::class_key bitmap_key{.refused = nolvek::kit::message::object_destroyed,
                                                  .not_class = graphics_names::kGraphicsClassRequiredText};
}  // namespace graphics_binding

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;

tool::wstring resolved(tool::wstring path) {
  resolveVirtualPath(path, false);
  return path;
}

// A new counted object of the factory's class.
nolvek_value counted_object(kit::call& c, std::unique_ptr<SkBitmap> bitmap) {
  nolvek_value object = new_object_of(c, bitmap.get());
  if (!object) return nolvek::make_undefined();
  bitmap.release();
  bitmap_instances.up();
  return object;
}

// The error of an image file that could not be read.
nolvek_value file_failure(nolvek_vm* vm, image_read read, const tool::wstring& real) {
  if (read == image_read::not_found) return fail_with(vm, graphics_names::kFileNotFound, tool::utf8_of(real));
  return fail(vm, graphics_names::kCannotDecodeFile);
}

nolvek_value from_file(kit::call& c) {
  tool::wstring path = c.text(0);
  int sample = c.integer(1, 0);
  tool::wstring real = resolved(path);
  auto bitmap = std::make_unique<SkBitmap>();
  image_read read = bitmapFromFile(real.c_str(), sample, bitmap.get());
  if (read != image_read::ok) return file_failure(c.vm(), read, real);
  return counted_object(c, std::move(bitmap));
}

nolvek_value from_bytes(kit::call& c) {
  nolvek_value data = c.value(0);
  int sample = c.integer(1, 1);
  const unsigned char* bytes = nullptr;
  uint32_t length = 0;
  if (!nolvek::value_is_bytes(data) || !nolvek::value_bytes(data, &bytes, &length))
    return fail(c.vm(), graphics_names::kBytesRequired);
  // The bytes stay where they are: nothing allocates in the VM until the
  // decoder is done with them.
  auto bitmap = std::make_unique<SkBitmap>();
  if (!bitmapFromBytes(bytes, length, sample, bitmap.get())) return fail(c.vm(), graphics_names::kCannotDecodeBytes);
  return counted_object(c, std::move(bitmap));
}

nolvek_value from_screen(kit::call& c) {
  const SkBitmap* screen = screenBitmap();
  auto copy = std::make_unique<SkBitmap>();
  if (!screen || !screen->copyTo(copy.get(), screen->config())) return nolvek::make_undefined();
  return counted_object(c, std::move(copy));
}

// Makes no object: the class it is called on only has to be Bitmap's.
nolvek_value get_size(kit::call& c) {
  tool::wstring real = resolved(c.text(0));
  int width = 0, height = 0;
  image_read read = imageFileSize(real.c_str(), &width, &height);
  if (read != image_read::ok) return file_failure(c.vm(), read, real);
  // Width first for the script: it goes in the extra register.
  nolvek::set_nth_retval(c.vm(), 1, nolvek::make_int(width));
  return nolvek::make_int(height);
}

nolvek_value reset(kit::call& c, SkBitmap& bitmap) {
  bitmap.reset();
  return c.self();
}

nolvek_value to_file(kit::call& c, SkBitmap& bitmap) {
  tool::wstring path = c.text(0);
  if (destinationNeedsWarning(std::u16string_view(path.c_str(), size_t(path.length()))))
    warn(graphics_names::kDestinationWarning, tool::utf8_of(path));
  return nolvek::make_bool(writeBitmapFile(bitmap, resolved(path).c_str()));
}

nolvek_value resize(kit::call& c, SkBitmap& source) {
  int width = c.integer(0), height = c.integer(1);
  nolvek_value mode = c.value(2);
  tool::string name;
  if (mode && nolvek::value_is_symbol(mode)) name = nolvek::value_symbol_name(mode);
  auto result = std::make_unique<SkBitmap>();
  bool done = resizeByMode(source, width, height, std::string_view(name.c_str(), size_t(name.length())), result.get());
  // An empty source gives an empty bitmap; a source with pixels fails only
  // when the result's size is refused.
  if (!done && source.readyToDraw()) return fail(c.vm(), graphics_names::kBitmapTooLarge);
  nolvek_value object = module_of(c.vm())->newBitmap(result.get());
  result.release();
  bitmap_instances.up();
  return object;
}

nolvek_value width(nolvek_vm*, SkBitmap& b) { return nolvek::make_int(b.width()); }
nolvek_value height(nolvek_vm*, SkBitmap& b) { return nolvek::make_int(b.height()); }
nolvek_value opaque(nolvek_vm*, SkBitmap& b) { return nolvek::make_bool(b.isOpaque()); }
nolvek_value config(nolvek_vm*, SkBitmap& b) { return nolvek::make_int(int(b.config())); }

nolvek_prop_def bitmap_properties[] = {
    kit::property<bitmap_key, width>("width"),
    kit::property<bitmap_key, height>("height"),
    kit::property<bitmap_key, opaque>("opaque"),
    kit::property<bitmap_key, config>("config"),
    kit::end_properties(),
};

nolvek_method_def bitmap_methods[] = {
    kit::method<bitmap_key, reset>("reset"),
    kit::class_method<bitmap_key, from_file>("fromFile"),
    kit::method<bitmap_key, to_file>("toFile"),
    kit::class_method<bitmap_key, from_bytes>("fromBytes"),
    kit::class_method<bitmap_key, from_screen>("fromScreen"),
    kit::class_method<bitmap_key, get_size>("getSize"),
    kit::method<bitmap_key, resize>("resize"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def bitmap_class{.name = "Bitmap",
                                    .methods = bitmap_methods,
                                    .properties = bitmap_properties,
                                    .finalizer = counted_delete_finalizer<SkBitmap, bitmap_instances>,
                                    .key = &bitmap_key};
