#pragma once
// The script classes of the data services and the fillers of their module
// groups: "crypto" (MD5, SHA1, AES), "sqlite" (Database, Dataset) and "zip"
// (Zip, Unzip), each class in its group's slot. An application gets them
// only when its manifest uses the group; the development runner gives loose
// scripts every group.
#include "engine/nolvek_api.h"
#include "engine/value.h"

extern const nolvek_class_def md5_class;
extern const nolvek_class_def sha1_class;
extern const nolvek_class_def aes_class;
extern const nolvek_class_def database_class;
extern const nolvek_class_def dataset_class;
extern const nolvek_class_def zip_class;
extern const nolvek_class_def unzip_class;

class CryptoModule;
class SqliteModule;
class ZipModule;

void fillCryptoModule(CryptoModule& group, nlv::value ns);
// Database makes its rows as instances of the group's own Dataset class,
// whatever a script later binds to the name.
void fillSqliteModule(SqliteModule& group, nlv::value ns);
void fillZipModule(ZipModule& group, nlv::value ns);
