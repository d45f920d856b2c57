// The script class Bitmap over SkBitmap: each object owns one heap bitmap
// (sharing pixels with its copies) and is counted in "Bitmap.instances".
// Scripts get bitmaps from the static factories and from resize only; the
// class has no constructor, so an object made with `new` holds nothing and
// every member refuses it. toFile answers whether the file was written.
#include <memory>

#include "graphics/bitmap_ops.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/native_object.h"
#include "graphics/screen_bitmap.h"
#include "host/base/virtual_path.h"

namespace {

using namespace graphics_binding;

SkBitmap* bitmap_of(nolvek_vm* vm, nolvek_value self) {
  return native_of<SkBitmap>(vm, self, GraphicsModule::bitmap_slot);
}

tool::wstring resolved(tool::wstring path) {
  resolveVirtualPath(path, false);
  return path;
}

// A new counted object of the factory's class.
nolvek_value counted_object(nolvek_vm* vm, const nolvek::pinned& cls, std::unique_ptr<SkBitmap> bitmap) {
  nolvek_value object = new_object_of(vm, cls, bitmap.get());
  if (!object) return nolvek::make_undefined();
  bitmap.release();
  bitmap_instances.up();
  return object;
}

// The error of an image file that could not be read.
nolvek_value file_failure(nolvek_vm* vm, image_read read, const tool::wstring& real) {
  if (read == image_read::not_found) return fail_with(vm, graphics_names::kFileNotFound, utf8_of(real));
  return fail(vm, graphics_names::kCannotDecodeFile);
}

nolvek_value from_file(nolvek_vm* vm) {
  nolvek::pinned cls;
  tool::wstring path;
  int sample = 0;
  nolvek::args(vm).read_pinned(cls).skip().read_string(path).optional().read_int(sample);
  tool::wstring real = resolved(path);
  auto bitmap = std::make_unique<SkBitmap>();
  image_read read = bitmapFromFile(real.c_str(), sample, bitmap.get());
  if (read != image_read::ok) return file_failure(vm, read, real);
  return counted_object(vm, cls, std::move(bitmap));
}

nolvek_value from_bytes(nolvek_vm* vm) {
  nolvek::pinned cls;
  nolvek_value data = 0;
  int sample = 1;
  nolvek::args(vm).read_pinned(cls).skip().read_value(data).optional().read_int(sample);
  const unsigned char* bytes = nullptr;
  uint32_t length = 0;
  if (!nolvek::value_is_bytes(data) || !nolvek::value_bytes(data, &bytes, &length))
    return fail(vm, graphics_names::kBytesRequired);
  // The bytes stay where they are: nothing allocates in the VM until the
  // decoder is done with them.
  auto bitmap = std::make_unique<SkBitmap>();
  if (!bitmapFromBytes(bytes, length, sample, bitmap.get())) return fail(vm, graphics_names::kCannotDecodeBytes);
  return counted_object(vm, cls, std::move(bitmap));
}

nolvek_value from_screen(nolvek_vm* vm) {
  nolvek::pinned cls;
  nolvek::args(vm).read_pinned(cls);
  const SkBitmap* screen = screenBitmap();
  auto copy = std::make_unique<SkBitmap>();
  if (!screen || !screen->copyTo(copy.get(), screen->config())) return nolvek::make_undefined();
  return counted_object(vm, cls, std::move(copy));
}

nolvek_value get_size(nolvek_vm* vm) {
  tool::wstring path;
  nolvek::args(vm).skip().skip().read_string(path);
  tool::wstring real = resolved(path);
  int width = 0, height = 0;
  image_read read = imageFileSize(real.c_str(), &width, &height);
  if (read != image_read::ok) return file_failure(vm, read, real);
  // Width first for the script: it goes in the extra register.
  nolvek::set_nth_retval(vm, 1, nolvek::make_int(width));
  return nolvek::make_int(height);
}

nolvek_value reset(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  SkBitmap* bitmap = bitmap_of(vm, self);
  if (!bitmap) return nolvek::make_undefined();
  bitmap->reset();
  return self;
}

nolvek_value to_file(nolvek_vm* vm) {
  nolvek_value self = 0;
  tool::wstring path;
  nolvek::args(vm).read_value(self).skip().read_string(path);
  SkBitmap* bitmap = bitmap_of(vm, self);
  if (!bitmap) return nolvek::make_undefined();
  if (destinationNeedsWarning(std::u16string_view(path.c_str(), size_t(path.length()))))
    warn(graphics_names::kDestinationWarning, utf8_of(path));
  return nolvek::make_bool(writeBitmapFile(*bitmap, resolved(path).c_str()));
}

nolvek_value resize(nolvek_vm* vm) {
  nolvek_value self = 0, mode = 0;
  int width = 0, height = 0;
  nolvek::args(vm).read_value(self).skip().read_int(width).read_int(height).optional().read_value(mode);
  SkBitmap* source = bitmap_of(vm, self);
  if (!source) return nolvek::make_undefined();
  tool::string name;
  if (mode && nolvek::value_is_symbol(mode)) name = nolvek::value_symbol_name(mode);
  auto result = std::make_unique<SkBitmap>();
  bool done = resizeByMode(*source, width, height, std::string_view(name.c_str(), size_t(name.length())), result.get());
  // An empty source gives an empty bitmap; a source with pixels fails only
  // when the result's size is refused.
  if (!done && source->readyToDraw()) return fail(vm, graphics_names::kBitmapTooLarge);
  nolvek_value object = module_of(vm)->newBitmap(result.get());
  result.release();
  bitmap_instances.up();
  return object;
}

template <class Read>
nolvek_value read_property(nolvek_vm* vm, nolvek_value self, Read read) {
  SkBitmap* bitmap = bitmap_of(vm, self);
  return bitmap ? read(*bitmap) : nolvek::make_undefined();
}

nolvek_value width(nolvek_vm* vm, nolvek_value self) {
  return read_property(vm, self, [](const SkBitmap& b) { return nolvek::make_int(b.width()); });
}
nolvek_value height(nolvek_vm* vm, nolvek_value self) {
  return read_property(vm, self, [](const SkBitmap& b) { return nolvek::make_int(b.height()); });
}
nolvek_value opaque(nolvek_vm* vm, nolvek_value self) {
  return read_property(vm, self, [](const SkBitmap& b) { return nolvek::make_bool(b.isOpaque()); });
}
nolvek_value config(nolvek_vm* vm, nolvek_value self) {
  return read_property(vm, self, [](const SkBitmap& b) { return nolvek::make_int(int(b.config())); });
}

nolvek_prop_def bitmap_properties[] = {
    nolvek::property("width", width),   nolvek::property("height", height),
    nolvek::property("opaque", opaque), nolvek::property("config", config),
    nolvek::end_properties(),
};

nolvek_method_def bitmap_methods[] = {
    nolvek::method("reset", reset),
    nolvek::method("fromFile", guarded<from_file>),
    nolvek::method("toFile", guarded<to_file>),
    nolvek::method("fromBytes", guarded<from_bytes>),
    nolvek::method("fromScreen", guarded<from_screen>),
    nolvek::method("getSize", guarded<get_size>),
    nolvek::method("resize", guarded<resize>),
    nolvek::end_methods(),
};

}  // namespace

const nolvek_class_def bitmap_class = {"Bitmap", bitmap_methods, bitmap_properties, nullptr,
                                       nullptr,  nullptr,        counted_delete_finalizer<SkBitmap, bitmap_instances>,
                                       nullptr,  nullptr,        nullptr,
                                       0};
