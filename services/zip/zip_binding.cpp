// The script class Zip: `new Zip(path)` creates an archive, `add` puts a
// file in as one entry, `close` (or the finalizer) finishes it. A write
// into the archive that failed (a full disk) is raised by the add or close
// that met it, and by every later add and the close: the archive is broken.
#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "platform/file_kind.h"
#include "host/base/virtual_path.h"
#include "runtime/destination_warning.h"
#include "services/service_groups.h"
#include "services/zip/zipper.h"

namespace {

namespace kit = nolvek::kit;

constinit const kit::class_key zip_key{.refused = u"Archive is closed!"};
constexpr char16_t write_failed_message[] = u"Error writing archive! The archive is incomplete.";

nolvek_value zip_new(kit::call& c) {
  nolvek_value self = c.self();
  tool::wstring path = c.text(0);
  nlv::warn_unless_data_path(path);
  resolveVirtualPath(path, false);
  // Called again on an object, the constructor finishes the archive it had.
  delete nolvek::native_data_ptr<Zipper>(self);
  nolvek::put_native_data(self, new Zipper(tool::utf8_of(path)));
  return self;
}

// The arguments are read before the archive is asked for, so a wrong
// argument is reported as such on a closed object too.
nolvek_value zip_add(kit::call& c) {
  nolvek_value self = c.self();
  tool::wstring file = c.text(0), name = c.text(1, tool::wstring());
  Zipper& z = kit::receiver<Zipper>(self, zip_key);
  if (z.isClosed()) kit::refuse(zip_key.refused);
  resolveVirtualPath(file, false);
  std::string path = tool::utf8_of(file);
  if (!isNonDirectoryPath(path))
    return nolvek::fail(c.vm(), (u"Error adding file to archive! File '" + file + u"' not found!").c_str());
  // A file that cannot be read is not reported: add answers the object.
  z.addFile(path, tool::utf8_of(name));
  if (z.writeFailed()) return nolvek::fail(c.vm(), write_failed_message);
  return self;
}

// Also on an object without an archive, which has nothing to finish.
nolvek_value zip_close(kit::call& c) {
  auto* z = nolvek::native_data_ptr<Zipper>(c.self());
  if (z && !z->close()) return nolvek::fail(c.vm(), write_failed_message);
  return nolvek::make_undefined();
}

void zip_finalize(nolvek_vm*, nolvek_value self) {
  Zipper* z = nolvek::native_data_ptr<Zipper>(self);
  nolvek::put_native_data(self, nullptr);
  delete z;
}

nolvek_method_def zip_methods[] = {
    kit::constructor<zip_key, zip_new>("this"),
    kit::constructor<zip_key, zip_add>("add"),
    kit::constructor<zip_key, zip_close>("close"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def zip_class{.name = "Zip", .methods = zip_methods, .finalizer = zip_finalize, .key = &zip_key};
