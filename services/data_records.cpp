/*
 * Keeps one table for the whole process, from native class records to the kind of data class they
 * belong to. Installers add entries through remember_data_record, and the queries all go through
 * entry_of, which starts at the value's own record and climbs its native bases. A value without an
 * entry gives false or null. One mutex covers each insertion and each climb.
 */
#include "services/data_records.h"

#include <mutex>
#include <optional>
#include <unordered_map>

#include "engine/dispatch.h"
#include "engine/native_class.h"
#include "engine/object.h"

namespace {

struct entry {
  data_kind kind;
  const nlv::dispatch* companion;
};

// Several VMs may run on several threads.
std::mutex records_lock;
std::unordered_map<const nlv::dispatch*, entry>& records() {
  static std::unordered_map<const nlv::dispatch*, entry> map;
  return map;
}

// The entry of self's record or of its nearest native base that has one.
std::optional<entry> entry_of(nolvek_value self) {
  nlv::value v{self};
  if (!nlv::is_native_object(v)) return std::nullopt;
  std::lock_guard<std::mutex> hold(records_lock);
  int depth = 0;
  // The nearest entry wins, so a derived class with its own entry hides that of its base. The
  // climb stops after 16 records, even if the chain goes on.
  for (const nlv::dispatch* d = nlv::record_of(v); d && depth < 16; d = d->native_base, ++depth) {
    // The entry is copied out while the lock is held, so callers never read the map itself after
    // it is released.
    auto it = records().find(d);
    if (it != records().end()) return it->second;
  }
  return std::nullopt;
}

}  // namespace

void remember_data_record(const nlv::dispatch* record, data_kind kind, const nlv::dispatch* companion) {
  if (!record) return;
  std::lock_guard<std::mutex> hold(records_lock);
  records()[record] = entry{kind, companion};
}

bool is_data_instance(nolvek_value self, data_kind kind) {
  std::optional<entry> e = entry_of(self);
  return e && e->kind == kind;
}

void* native_object_of(nolvek_value self, data_kind kind) {
  std::optional<entry> e = entry_of(self);
  if (!e || e->kind != kind) return nullptr;
  return nlv::native_data_word(nlv::value{self});
}

const nlv::dispatch* companion_record_of(nolvek_value self) {
  std::optional<entry> e = entry_of(self);
  return e ? e->companion : nullptr;
}
