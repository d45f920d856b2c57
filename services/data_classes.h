#pragma once
// The script classes of the data services and the routine that defines them
// in a new VM, in the order MD5, SHA1, AES, Database, Dataset, Zip, Unzip.
#include "engine/nolvek_api.h"

extern const nolvek_class_def md5_class;
extern const nolvek_class_def sha1_class;
extern const nolvek_class_def aes_class;
extern const nolvek_class_def database_class;
extern const nolvek_class_def dataset_class;
extern const nolvek_class_def zip_class;
extern const nolvek_class_def unzip_class;

namespace nlv {
class VM;
}

void install_data_classes(nlv::VM& vm);
