// The script class AES: whole-file encryption and decryption with a key
// text, every member called on the class.
#include <mbedtls/platform_util.h>

#include "services/aes_file.h"
#include "services/binding_support.h"
#include "services/data_classes.h"

namespace {

using namespace services_binding;

// The key's 8-bit working copy, wiped however the call ends.
struct key_bytes {
  std::string bytes;
  ~key_bytes() { mbedtls_platform_zeroize(bytes.data(), bytes.size()); }
};

using aes_operation = aes_status (*)(const std::string&, const std::string&, std::string_view);

nolvek_value run(nolvek_vm* vm, aes_operation operation) {
  try {
    tool::wstring source, destination, key;
    nolvek::args(vm).skip().skip().read_string(source).read_string(destination).read_string(key);
    warn_outside_data(destination);
    key_bytes k{utf8_of(key)};
    aes_status status = operation(resolved_path(source), resolved_path(destination), k.bytes);
    if (status != aes_status::ok) return fail(vm, aes_message(status));
    return nolvek::make_bool(true);
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value file_encrypt(nolvek_vm* vm) { return run(vm, aes_encrypt_file); }
nolvek_value file_decrypt(nolvek_vm* vm) { return run(vm, aes_decrypt_file); }

nolvek_method_def aes_methods[] = {
    nolvek::method("fileEncrypt", file_encrypt),
    nolvek::method("fileDecrypt", file_decrypt),
    nolvek::end_methods(),
};

}  // namespace

const nolvek_class_def aes_class = {"AES", aes_methods, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, 0};
