#pragma once
// The script classes of the data services, which fill the groups "crypto"
// (MD5, SHA1, AES), "sqlite" (Database, Dataset) and "zip" (Zip, Unzip) of
// services/service_groups.h.
#include "engine/nolvek_api.h"

extern const nolvek_class_def md5_class;
extern const nolvek_class_def sha1_class;
extern const nolvek_class_def aes_class;
extern const nolvek_class_def database_class;
extern const nolvek_class_def dataset_class;
extern const nolvek_class_def zip_class;
extern const nolvek_class_def unzip_class;
