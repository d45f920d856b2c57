#pragma once
// Which native records are the data classes', so that a member reads its
// native object only from an instance of its own class (never from the
// class value, whose data word is its record, or from another class's
// object), and so that Database finds its own Dataset class without a
// lookup by name. Records live as long as their VM; a record made later at
// the same address simply takes the entry over.
#include "engine/nolvek_api.h"

namespace nlv {
struct dispatch;
}

enum class data_kind { database, dataset, zip, unzip, sensor, gps, audio_player, audio_recorder, web_client };

void remember_data_record(const nlv::dispatch* record, data_kind kind, const nlv::dispatch* companion = nullptr);

// Whether self is an instance of a class of that kind (or of a native class
// derived from one), holding a native object or not.
bool is_data_instance(nolvek_value self, data_kind kind);
// The native object of self when self is an instance of a class of that
// kind (or of a native class derived from one); null otherwise.
void* native_object_of(nolvek_value self, data_kind kind);
template <class T>
T* native_object_of(nolvek_value self, data_kind kind) {
  return static_cast<T*>(native_object_of(self, kind));
}
// The companion record given with self's class (Dataset for Database).
const nlv::dispatch* companion_record_of(nolvek_value self);
