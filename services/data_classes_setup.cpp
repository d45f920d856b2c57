// Fills the data services' module groups of every new VM that uses them and
// remembers the class records whose instances hold native objects. Linking
// the services library pulls this file in (see CMakeLists.txt), so the
// fillers are in place before the first application is made.
#include "engine/native_class.h"
#include "engine/nolvek.h"
#include "engine/vm.h"
#include "host/module_groups.h"
#include "services/data_classes.h"
#include "services/data_records.h"

namespace {

// The classes live in the global namespace whatever namespace the group is
// given, as every service group's do.
const nlv::dispatch* define(ModuleGroup& group, size_t slot, const nolvek_class_def& def) {
  nolvek_value cls = nolvek::register_class(group.vm(), &def, 0);
  group.setClass(slot, nlv::value{cls});
  return nlv::type_object_record(*group.vm(), nlv::value{cls});
}

}  // namespace

void fillCryptoModule(CryptoModule& group, nlv::value) {
  define(group, CryptoModule::md5_slot, md5_class);
  define(group, CryptoModule::sha1_slot, sha1_class);
  define(group, CryptoModule::aes_slot, aes_class);
}

void fillSqliteModule(SqliteModule& group, nlv::value) {
  const nlv::dispatch* database = define(group, SqliteModule::database_slot, database_class);
  const nlv::dispatch* dataset = define(group, SqliteModule::dataset_slot, dataset_class);
  remember_data_record(dataset, data_kind::dataset);
  remember_data_record(database, data_kind::database, dataset);
}

void fillZipModule(ZipModule& group, nlv::value) {
  remember_data_record(define(group, ZipModule::zip_slot, zip_class), data_kind::zip);
  remember_data_record(define(group, ZipModule::unzip_slot, unzip_class), data_kind::unzip);
}

// The symbol the services library asks every program that links it to
// take, which brings this file and its fillers along.
namespace {

bool install_data_groups() {
  ModuleFillers& fill = moduleFillers();
  fill.crypto = fillCryptoModule;
  fill.sqlite = fillSqliteModule;
  fill.zip = fillZipModule;
  return true;
}

}  // namespace

extern "C" const bool qv_data_classes_installed = install_data_groups();
