// The script class AES: whole-file encryption and decryption with a key
// text, every member called on the class.
#include <mbedtls/platform_util.h>

#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "host/base/virtual_path.h"
#include "runtime/destination_warning.h"
#include "services/crypto/aes_file.h"
#include "services/service_groups.h"

namespace {

namespace kit = nolvek::kit;

// The class holds no state: its members refuse any receiver but the class.
constinit const kit::class_key aes_key{};

// The key's 8-bit working copy, wiped however the call ends.
struct key_bytes {
  std::string bytes;
  ~key_bytes() { mbedtls_platform_zeroize(bytes.data(), bytes.size()); }
};

using aes_operation = aes_status (*)(const std::string&, const std::string&, std::string_view);

template <aes_operation operation>
nolvek_value run(kit::call& c) {
  tool::wstring source = c.text(0), destination = c.text(1), key = c.text(2);
  nlv::warn_unless_data_path(destination);
  resolveVirtualPath(source, false);
  resolveVirtualPath(destination, false);
  key_bytes k{tool::utf8_of(key)};
  aes_status status = operation(tool::utf8_of(source), tool::utf8_of(destination), k.bytes);
  if (status != aes_status::ok) kit::refuse(aes_message(status));
  return nolvek::make_bool(true);
}

nolvek_method_def aes_methods[] = {
    kit::class_method<aes_key, run<aes_encrypt_file>>("fileEncrypt"),
    kit::class_method<aes_key, run<aes_decrypt_file>>("fileDecrypt"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def aes_class{.name = "AES", .methods = aes_methods, .key = &aes_key};
