// Defines the data classes in every new VM and remembers their records.
// Linking the services library pulls this file in (see CMakeLists.txt), so
// its set-up entry is in place before the first VM is made.
#include "engine/builtin_classes.h"
#include "engine/native_class.h"
#include "engine/nolvek.h"
#include "engine/vm.h"
#include "services/data_classes.h"
#include "services/data_records.h"

namespace {

const nlv::dispatch* define(nlv::VM& vm, const nolvek_class_def& def) {
  nolvek_value cls = nolvek::register_class(&vm, &def);
  return nlv::type_object_record(vm, nlv::value{cls});
}

}  // namespace

void install_data_classes(nlv::VM& vm) {
  define(vm, md5_class);
  define(vm, sha1_class);
  define(vm, aes_class);
  const nlv::dispatch* database = define(vm, database_class);
  const nlv::dispatch* dataset = define(vm, dataset_class);
  remember_data_record(dataset, data_kind::dataset);
  // Database makes its rows as instances of this Dataset record, whatever
  // a script later binds to the name.
  remember_data_record(database, data_kind::database, dataset);
  remember_data_record(define(vm, zip_class), data_kind::zip);
  remember_data_record(define(vm, unzip_class), data_kind::unzip);
}

// The symbol the services library asks every program that links it to
// take, which brings this file and its set-up entry along.
extern "C" const bool qv_data_classes_installed = [] {
  nlv::vm_setup_entry(nlv::setup_data_classes) = install_data_classes;
  return true;
}();
