#pragma once
// The module groups of the device and data services, each with its class
// list: X(slot, ...) in slot order, which gives the slot enum here and the
// fill table in the file that installs the group. A class joins a group
// with one line in its list; its slot is NAME_slot. The classes live in the
// global namespace. An application gets a group when its manifest uses the
// group's name; the development runner gives loose scripts "crypto",
// "sqlite" and "zip".
#include <cstddef>

#include "host/module_groups.h"

// "crypto": X(slot, class description).
#define QV_CRYPTO_CLASSES(X) \
  X(md5, md5_class)          \
  X(sha1, sha1_class)        \
  X(aes, aes_class)

// "sqlite": X(slot, class description). Database makes its rows as
// instances of the group's own Dataset class, whatever a script later binds
// to the name.
#define QV_SQLITE_CLASSES(X)   \
  X(database, database_class) \
  X(dataset, dataset_class)

// "zip": X(slot, class description).
#define QV_ZIP_CLASSES(X) \
  X(zip, zip_class)       \
  X(unzip, unzip_class)

// "media": X(slot, class description, data_kind of its records).
#define QV_MEDIA_CLASSES(X)                                \
  X(audio_player, player_class, data_kind::audio_player) \
  X(audio_recorder, recorder_class, data_kind::audio_recorder)

// "sensor": X(slot, class description, data_kind of its records).
#define QV_SENSOR_CLASSES(X)                   \
  X(sensor, sensor_class, data_kind::sensor) \
  X(gps, gps_class, data_kind::gps)

// "net": X(slot, register function taking the group and the slot).
#define QV_NET_CLASSES(X)                  \
  X(web_client, registerWebClientClass) \
  X(facebook, registerFacebookClass)

#define QV_SERVICE_SLOT(slot, ...) slot##_slot,
#define QV_SERVICE_GROUP(Name, LIST)                       \
  class Name : public ModuleGroupOf<Name> {                \
   public:                                                 \
    enum slot : size_t { LIST(QV_SERVICE_SLOT) slot_count }; \
    using ModuleGroupOf::ModuleGroupOf;                    \
  };
QV_SERVICE_GROUP(CryptoModule, QV_CRYPTO_CLASSES)
QV_SERVICE_GROUP(SqliteModule, QV_SQLITE_CLASSES)
QV_SERVICE_GROUP(ZipModule, QV_ZIP_CLASSES)
QV_SERVICE_GROUP(MediaModule, QV_MEDIA_CLASSES)
QV_SERVICE_GROUP(SensorModule, QV_SENSOR_CLASSES)
QV_SERVICE_GROUP(NetModule, QV_NET_CLASSES)
#undef QV_SERVICE_GROUP
#undef QV_SERVICE_SLOT

// The groups' installers, which the program's list of installers calls.
void installCryptoModule();
void installSqliteModule();
void installZipModule();
void installMediaModule();
void installSensorModule();
void installNetModule();
