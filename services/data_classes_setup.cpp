// The installers of the data services' groups ("crypto", "sqlite", "zip"):
// each makes and fills its group from its class list and remembers the
// class records whose instances hold native objects.
#include <memory>

#include "engine/native_class.h"
#include "engine/vm.h"
#include "services/data_classes.h"
#include "services/data_records.h"
#include "services/service_groups.h"

namespace {

// The slot name is dropped and only the address of the class definition is kept. A class's
// position in its array is therefore its slot number, and the order of the list matters.
#define QV_DATA_FILL(slot, def) &def,
constinit const nolvek_class_def* const crypto_classes[] = {QV_CRYPTO_CLASSES(QV_DATA_FILL)};
constinit const nolvek_class_def* const sqlite_classes[] = {QV_SQLITE_CLASSES(QV_DATA_FILL)};
constinit const nolvek_class_def* const zip_classes[] = {QV_ZIP_CLASSES(QV_DATA_FILL)};
#undef QV_DATA_FILL

// The group filled in slot order.
template <class Group, size_t N>
std::unique_ptr<Group> filled(nlv::VM& vm, const nolvek_class_def* const (&classes)[N]) {
  // A class list longer or shorter than the group's slot count stops the build here, before the
  // loop could miss a slot or define one too many.
  static_assert(N == Group::slot_count);
  auto group = std::make_unique<Group>(&vm);
  for (size_t slot = 0; slot < N; ++slot) group->define(slot, *classes[slot], 0);
  return group;
}

// Goes through the class value that the group holds in the slot, so the slot must be defined
// first. The callers below ask only after filled has returned.
const nlv::dispatch* record_of(const ModuleGroup& group, size_t slot) {
  return nlv::type_object_record(*group.vm(), group.classAt(slot));
}

std::unique_ptr<ModuleGroup> make_crypto(nlv::VM& vm, nlv::value) { return filled<CryptoModule>(vm, crypto_classes); }

std::unique_ptr<ModuleGroup> make_sqlite(nlv::VM& vm, nlv::value) {
  auto group = filled<SqliteModule>(vm, sqlite_classes);
  // Fetched before the Database entry is made, because that entry carries it as its companion.
  // companion_record_of later answers it for a Database instance.
  const nlv::dispatch* dataset = record_of(*group, SqliteModule::dataset_slot);
  remember_data_record(dataset, data_kind::dataset);
  remember_data_record(record_of(*group, SqliteModule::database_slot), data_kind::database, dataset);
  return group;
}

std::unique_ptr<ModuleGroup> make_zip(nlv::VM& vm, nlv::value) {
  auto group = filled<ZipModule>(vm, zip_classes);
  remember_data_record(record_of(*group, ZipModule::zip_slot), data_kind::zip);
  remember_data_record(record_of(*group, ZipModule::unzip_slot), data_kind::unzip);
  return group;
}

}  // namespace

void installCryptoModule() { installGroup<CryptoModule>(u"crypto", make_crypto); }
void installSqliteModule() { installGroup<SqliteModule>(u"sqlite", make_sqlite); }
void installZipModule() { installGroup<ZipModule>(u"zip", make_zip); }
