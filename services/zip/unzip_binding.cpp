// The script class Unzip: `new Unzip(path)` opens an archive on its first
// entry; `first` and `next` move, `unzip` extracts the current entry into
// a folder, `count` and `currentFileInfo` describe the archive.
#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "engine/object.h"
#include "engine/vm.h"
#include "platform/file_kind.h"
#include "host/base/virtual_path.h"
#include "runtime/destination_warning.h"
#include "services/service_groups.h"
#include "services/zip/unzipper.h"

namespace {

namespace kit = nolvek::kit;

constexpr char16_t closed_message[] = u"Archive is closed!";

constinit const kit::class_key unzip_key{.refused = closed_message};

// A closed archive still answers count, currentFileInfo and close;
// everything else refuses it.
Unzipper& open(Unzipper& u) {
  if (u.isClosed()) kit::refuse(closed_message);
  return u;
}

nolvek_value unzip_new(kit::call& c) {
  nolvek_value self = c.self();
  tool::wstring path = c.text(0);
  nlv::warn_unless_data_path(path);
  resolveVirtualPath(path, false);
  delete nolvek::native_data_ptr<Unzipper>(self);
  nolvek::put_native_data(self, new Unzipper(tool::utf8_of(path)));
  return self;
}

nolvek_value unzip_first(kit::call&, Unzipper& u) { return nolvek::make_bool(open(u).goToFirst()); }

nolvek_value unzip_next(kit::call&, Unzipper& u) { return nolvek::make_bool(open(u).goToNext()); }

// The folder is read before the archive is asked for, so a wrong argument
// is reported as such on a closed object too.
nolvek_value unzip_extract(kit::call& c) {
  nolvek_value self = c.self();
  tool::wstring folder = c.text(0);
  resolveVirtualPath(folder, true);
  Unzipper& u = open(kit::receiver<Unzipper>(self, unzip_key));
  std::string path = tool::utf8_of(folder);
  if (!isDirectoryPath(path))
    return nolvek::fail(c.vm(), (u"Error extracting file from archive! Folder '" + folder + u"' not found!").c_str());
  // Entries that are refused (names leading out of the folder, bombs) or
  // damaged are not reported: unzip answers the object whatever happened.
  u.extractTo(path);
  return self;
}

// Also on an object without an archive, which has nothing to close.
nolvek_value unzip_close(kit::call& c) {
  if (auto* u = nolvek::native_data_ptr<Unzipper>(c.self())) u->close();
  return nolvek::make_undefined();
}

nolvek_value unzip_count(nolvek_vm*, Unzipper& u) { return nolvek::make_int(u.getCount()); }

// Each stored byte becomes the character with the same code.
tool::wstring latin1_wide(const std::string& bytes) {
  tool::wstring w;
  for (unsigned char c : bytes) w += char16_t(c);
  return w;
}

nolvek_value unzip_info(nolvek_vm* vm, Unzipper& u) {
  zip_entry_info info;
  u.currentInfo(info);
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
    kit::constructor<unzip_key, unzip_new>("this"),
    kit::method<unzip_key, unzip_first>("first"),
    kit::method<unzip_key, unzip_next>("next"),
    kit::constructor<unzip_key, unzip_extract>("unzip"),
    kit::constructor<unzip_key, unzip_close>("close"),
    nolvek::end_methods(),
};

nolvek_prop_def unzip_properties[] = {
    kit::property<unzip_key, unzip_count>("count"),
    kit::property<unzip_key, unzip_info>("currentFileInfo"),
    nolvek::end_properties(),
};

}  // namespace

const nolvek_class_def unzip_class{.name = "Unzip",
                                   .methods = unzip_methods,
                                   .properties = unzip_properties,
                                   .finalizer = unzip_finalize,
                                   .key = &unzip_key};
