// The script class Unzip: `new Unzip(path)` opens an archive on its first
// entry; `first` and `next` move, `unzip` extracts the current entry into
// a folder, `count` and `currentFileInfo` describe the archive.
#include "engine/object.h"
#include "engine/vm.h"
#include "platform/file_kind.h"
#include "services/binding_support.h"
#include "services/data_classes.h"
#include "services/data_records.h"
#include "services/unzipper.h"

namespace {

using namespace services_binding;

constexpr char16_t closed_message[] = u"Archive is closed!";

Unzipper* unzipper_of(nolvek_value self) { return native_object_of<Unzipper>(self, data_kind::unzip); }

// Open, or null after raising the closed message.
Unzipper* open_unzipper(nolvek_vm* vm, nolvek_value self) {
  Unzipper* u = unzipper_of(self);
  if (u && !u->isClosed()) return u;
  nolvek::raise_error(vm, closed_message);
  return nullptr;
}

nolvek_value unzip_new(nolvek_vm* vm) {
  try {
    nolvek_value self = self_of(vm);
    tool::wstring path;
    nolvek::args(vm).skip().skip().read_string(path);
    warn_outside_data(path);
    if (!is_data_instance(self, data_kind::unzip)) return nolvek::fail(vm, closed_message);
    delete unzipper_of(self);
    nolvek::put_native_data(self, new Unzipper(resolved_path(path)));
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value unzip_first(nolvek_vm* vm) {
  Unzipper* u = open_unzipper(vm, self_of(vm));
  return u ? nolvek::make_bool(u->goToFirst()) : nolvek::make_undefined();
}

nolvek_value unzip_next(nolvek_vm* vm) {
  Unzipper* u = open_unzipper(vm, self_of(vm));
  return u ? nolvek::make_bool(u->goToNext()) : nolvek::make_undefined();
}

nolvek_value unzip_extract(nolvek_vm* vm) {
  try {
    nolvek_value self = self_of(vm);
    tool::wstring folder;
    nolvek::args(vm).skip().skip().read_string(folder);
    tool::wstring resolved = resolved_wide(folder, true);
    Unzipper* u = open_unzipper(vm, self);
    if (!u) return nolvek::make_undefined();
    std::string path = utf8_of(resolved);
    if (!isDirectoryPath(path))
      return fail(vm, tool::wstring(u"Error extracting file from archive! Folder '") + resolved + u"' not found!");
    // Entries that are refused (names leading out of the folder, bombs) or
    // damaged are not reported: unzip answers the object whatever happened.
    u->extractTo(path);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value unzip_close(nolvek_vm* vm) {
  if (Unzipper* u = unzipper_of(self_of(vm))) u->close();
  return nolvek::make_undefined();
}

nolvek_value unzip_count(nolvek_vm*, nolvek_value self) {
  Unzipper* u = unzipper_of(self);
  return nolvek::make_int(u ? u->getCount() : 0);
}

// Each stored byte becomes the character with the same code.
tool::wstring latin1_wide(const std::string& bytes) {
  tool::wstring w;
  for (unsigned char c : bytes) w += char16_t(c);
  return w;
}

nolvek_value unzip_info(nolvek_vm* vm, nolvek_value self) {
  zip_entry_info info;
  if (Unzipper* u = unzipper_of(self)) u->currentInfo(info);
  nlv::VM& v = *static_cast<nlv::VM*>(vm);
  // The object is pinned while the name string is made, which may collect.
  nolvek::pinned object(vm);
  object.set(nlv::make_object(v, v.object_class).bits);
  tool::wstring name = latin1_wide(info.name);
  nolvek_value name_value =
      name.length() == 0 ? nolvek::make_string(vm, u"") : nolvek::make_string(vm, name.c_str(), uint32_t(name.length()));
  nolvek::put_prop(vm, object.get(), nolvek::make_symbol("fileName"), name_value);
  // Sizes are shown as 32-bit values.
  nolvek::put_prop(vm, object.get(), nolvek::make_symbol("compressedSize"),
                   nolvek::make_int(int32_t(uint32_t(info.compressed_size))));
  nolvek::put_prop(vm, object.get(), nolvek::make_symbol("uncompressedSize"),
                   nolvek::make_int(int32_t(uint32_t(info.uncompressed_size))));
  return object.get();
}

void unzip_finalize(nolvek_vm*, nolvek_value self) {
  Unzipper* u = nolvek::native_data_ptr<Unzipper>(self);
  nolvek::put_native_data(self, nullptr);
  delete u;
}

nolvek_method_def unzip_methods[] = {
    nolvek::method("this", unzip_new),
    nolvek::method("first", unzip_first),
    nolvek::method("next", unzip_next),
    nolvek::method("unzip", unzip_extract),
    nolvek::method("close", unzip_close),
    nolvek::end_methods(),
};

nolvek_prop_def unzip_properties[] = {
    nolvek::property("count", unzip_count),
    nolvek::property("currentFileInfo", unzip_info),
    nolvek::end_properties(),
};

}  // namespace

const nolvek_class_def unzip_class = {"Unzip", unzip_methods, unzip_properties, nullptr, nullptr, nullptr,
                                      unzip_finalize, nullptr, nullptr, nullptr, 0};
