// The script class AES: whole-file encryption and decryption with a key
// text, every member called on the class.
#include <mbedtls/platform_util.h>

#include "engine/binding_kit.h"
#include "services/aes_file.h"
#include "services/binding_support.h"
#include "services/data_classes.h"

namespace {

namespace kit = nolvek::kit;
using namespace services_binding;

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
  warn_outside_data(destination);
  key_bytes k{utf8_of(key)};
  aes_status status = operation(resolved_path(source), resolved_path(destination), k.bytes);
  if (status != aes_status::ok) return fail(c.vm(), aes_message(status));
  return nolvek::make_bool(true);
}

nolvek_method_def aes_methods[] = {
    kit::class_method<aes_key, run<aes_encrypt_file>>("fileEncrypt"),
    kit::class_method<aes_key, run<aes_decrypt_file>>("fileDecrypt"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def aes_class{.name = "AES", .methods = aes_methods, .key = &aes_key};
