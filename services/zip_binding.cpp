// The script class Zip: `new Zip(path)` creates an archive, `add` puts a
// file in as one entry, `close` (or the finalizer) finishes it.
#include "platform/file_kind.h"
#include "services/binding_support.h"
#include "services/data_classes.h"
#include "services/data_records.h"
#include "services/zipper.h"

namespace {

using namespace services_binding;

constexpr char16_t closed_message[] = u"Archive is closed!";

Zipper* zipper_of(nolvek_value self) { return native_object_of<Zipper>(self, data_kind::zip); }

nolvek_value zip_new(nolvek_vm* vm) {
  try {
    nolvek_value self = self_of(vm);
    tool::wstring path;
    nolvek::args(vm).skip().skip().read_string(path);
    warn_outside_data(path);
    if (!is_data_instance(self, data_kind::zip)) return nolvek::fail(vm, closed_message);
    // Called again on an object, the constructor finishes the archive it had.
    delete zipper_of(self);
    nolvek::put_native_data(self, new Zipper(resolved_path(path)));
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value zip_add(nolvek_vm* vm) {
  try {
    nolvek_value self = self_of(vm);
    tool::wstring file, name;
    nolvek::args(vm).skip().skip().read_string(file).optional().read_string(name);
    Zipper* z = zipper_of(self);
    if (!z || z->isClosed()) return nolvek::fail(vm, closed_message);
    tool::wstring resolved = resolved_wide(file);
    std::string path = utf8_of(resolved);
    if (!isNonDirectoryPath(path))
      return fail(vm, tool::wstring(u"Error adding file to archive! File '") + resolved + u"' not found!");
    // Failures inside the archive library are not reported: add answers
    // the object whatever happened.
    z->addFile(path, utf8_of(name));
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value zip_close(nolvek_vm* vm) {
  if (Zipper* z = zipper_of(self_of(vm))) z->close();
  return nolvek::make_undefined();
}

void zip_finalize(nolvek_vm*, nolvek_value self) {
  Zipper* z = nolvek::native_data_ptr<Zipper>(self);
  nolvek::put_native_data(self, nullptr);
  delete z;
}

nolvek_method_def zip_methods[] = {
    nolvek::method("this", zip_new),
    nolvek::method("add", zip_add),
    nolvek::method("close", zip_close),
    nolvek::end_methods(),
};

}  // namespace

const nolvek_class_def zip_class = {"Zip", zip_methods, nullptr, nullptr, nullptr, nullptr,
                                    zip_finalize, nullptr, nullptr, nullptr, 0};
