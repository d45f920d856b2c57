#pragma once
// The module groups of the device and data services, each with its class
// list: X(slot, class description) in slot order, which gives the group's
// slot enum, the declarations of its class descriptions and its fill table.
// Each group's classes and its installer (NAME_module.cpp) live in its own
// folder (services/crypto, services/sqlite, ...); a class joins a group with
// its binding file there and one line in its list here; its slot is
// NAME_slot. The classes live in the global namespace. An application gets
// a group when its manifest uses the group's name; the development runner
// gives loose scripts "crypto", "sqlite" and "zip".
#include <cstddef>
#include <memory>

#include "engine/nolvek.h"
#include "host/module_groups.h"

// "crypto" (services/crypto).
#define QV_CRYPTO_CLASSES(X) \
  X(md5, md5_class)          \
  X(sha1, sha1_class)        \
  X(aes, aes_class)

// "sqlite" (services/sqlite). Database makes its rows as instances of the
// group's own Dataset class, whatever a script later binds to the name.
#define QV_SQLITE_CLASSES(X)   \
  X(database, database_class) \
  X(dataset, dataset_class)

// "zip" (services/zip).
#define QV_ZIP_CLASSES(X) \
  X(zip, zip_class)       \
  X(unzip, unzip_class)

// "media" (services/media).
#define QV_MEDIA_CLASSES(X)                \
  X(audio_player, audio_player_class)     \
  X(audio_recorder, audio_recorder_class)

// "sensor" (services/sensor).
#define QV_SENSOR_CLASSES(X) \
  X(sensor, sensor_class)    \
  X(gps, gps_class)

// "net" (services/net).
#define QV_NET_CLASSES(X)          \
  X(web_client, web_client_class) \
  X(facebook, facebook_class)

#define QV_SERVICE_CLASS_DEF(slot, def) extern const nolvek_class_def def;
#define QV_SERVICE_SLOT(slot, def) slot##_slot,
#define QV_SERVICE_FILL(slot, def) &def,
// A group class: its slots, its fill table, and instances made and tested
// by slot.
#define QV_SERVICE_GROUP(Name, LIST)                                                    \
  LIST(QV_SERVICE_CLASS_DEF)                                                            \
  class Name : public ModuleGroupOf<Name> {                                             \
   public:                                                                              \
    enum slot : size_t { LIST(QV_SERVICE_SLOT) slot_count };                            \
    static constexpr const nolvek_class_def* classes[] = {LIST(QV_SERVICE_FILL)};       \
    using ModuleGroupOf::ModuleGroupOf;                                                 \
    bool isInstance(nolvek_value v, slot s) const { return instanceIn(v, s); }          \
    nolvek_value newInstance(slot s, void* native) const { return makeIn(s, native); }  \
  };
QV_SERVICE_GROUP(CryptoModule, QV_CRYPTO_CLASSES)
QV_SERVICE_GROUP(SqliteModule, QV_SQLITE_CLASSES)
QV_SERVICE_GROUP(ZipModule, QV_ZIP_CLASSES)
QV_SERVICE_GROUP(MediaModule, QV_MEDIA_CLASSES)
QV_SERVICE_GROUP(SensorModule, QV_SENSOR_CLASSES)
QV_SERVICE_GROUP(NetModule, QV_NET_CLASSES)
#undef QV_SERVICE_GROUP
#undef QV_SERVICE_FILL
#undef QV_SERVICE_SLOT
#undef QV_SERVICE_CLASS_DEF

// A group of the VM with its classes registered in the global namespace in
// slot order.
template <class Group>
std::unique_ptr<ModuleGroup> makeServiceGroup(nlv::VM& vm, nlv::value) {
  auto group = std::make_unique<Group>(&vm);
  for (size_t slot = 0; slot < Group::slot_count; ++slot) group->define(slot, *Group::classes[slot], 0);
  return group;
}

// The groups' installers (each in its folder's NAME_module.cpp), which the
// program's list of installers calls.
void installCryptoModule();
void installSqliteModule();
void installZipModule();
void installMediaModule();
void installSensorModule();
void installNetModule();
