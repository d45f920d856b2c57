// The script classes SHA1 and MD5: stateless, every member called on the
// class. Digests come back as new Bytes objects.
#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "host/base/virtual_path.h"
#include "services/crypto/digest.h"
#include "services/service_groups.h"

namespace {

namespace kit = nolvek::kit;

// The classes hold no state: their members refuse any receiver but the class.
constinit const kit::class_key sha1_key{};
constinit const kit::class_key md5_key{};

template <class Digest>
nolvek_value bytes_result(nolvek_vm* vm, const Digest& d) {
  return nolvek::make_bytes(vm, d.data(), uint32_t(d.size()));
}

// The digest of the text's UTF-8 bytes.
template <auto digest>
nolvek_value text_digest(kit::call& c) {
  std::string text = tool::utf8_of(c.text(0));
  return bytes_result(c.vm(), digest({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
}

nolvek_value sha1_bytes(kit::call& c) {
  nolvek_value v = c.value(0);
  const unsigned char* data = nullptr;
  uint32_t length = 0;
  // Anything but a Bytes object is an argument error, never a digest of
  // whatever a pointer happened to hold.
  if (!nolvek::value_is_bytes(v) || !nolvek::value_bytes(v, &data, &length)) throw kit::refusal(0, "Bytes");
  return bytes_result(c.vm(), sha1_of({data, length}));
}

nolvek_value sha1_file(kit::call& c) {
  tool::wstring path = c.text(0);
  resolveVirtualPath(path, false);
  sha1_digest d;
  file_digest_status status = sha1_of_file(tool::utf8_of(path), d);
  if (status != file_digest_status::ok) kit::refuse(file_digest_message(status));
  return bytes_result(c.vm(), d);
}

nolvek_method_def sha1_methods[] = {
    kit::class_method<sha1_key, text_digest<sha1_of>>("string"),
    kit::class_method<sha1_key, sha1_bytes>("bytes"),
    kit::class_method<sha1_key, sha1_file>("file"),
    kit::end_methods(),
};

nolvek_method_def md5_methods[] = {
    kit::class_method<md5_key, text_digest<md5_of>>("string"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def sha1_class{.name = "SHA1", .methods = sha1_methods, .key = &sha1_key};
const nolvek_class_def md5_class{.name = "MD5", .methods = md5_methods, .key = &md5_key};
