// The script classes SHA1 and MD5: stateless, every member called on the
// class. Digests come back as new Bytes objects.
#include "engine/binding_kit.h"
#include "services/binding_support.h"
#include "services/data_classes.h"
#include "services/digest.h"

namespace {

namespace kit = nolvek::kit;
using namespace services_binding;

// The classes hold no state: their members refuse any receiver but the class.
constinit const kit::class_key sha1_key{};
constinit const kit::class_key md5_key{};

template <class Digest>
nolvek_value bytes_result(nolvek_vm* vm, const Digest& d) {
  return nolvek::make_bytes(vm, d.data(), uint32_t(d.size()));
}

nolvek_value sha1_string(kit::call& c) { return bytes_result(c.vm(), sha1_of(bytes_of(utf8_of(c.text(0))))); }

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
  sha1_digest d;
  file_digest_status status = sha1_of_file(resolved_path(path), d);
  if (status != file_digest_status::ok) return fail(c.vm(), file_digest_message(status));
  return bytes_result(c.vm(), d);
}

nolvek_value md5_string(kit::call& c) { return bytes_result(c.vm(), md5_of(bytes_of(utf8_of(c.text(0))))); }

nolvek_method_def sha1_methods[] = {
    kit::class_method<sha1_key, sha1_string>("string"),
    kit::class_method<sha1_key, sha1_bytes>("bytes"),
    kit::class_method<sha1_key, sha1_file>("file"),
    kit::end_methods(),
};

nolvek_method_def md5_methods[] = {
    kit::class_method<md5_key, md5_string>("string"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def sha1_class{.name = "SHA1", .methods = sha1_methods, .key = &sha1_key};
const nolvek_class_def md5_class{.name = "MD5", .methods = md5_methods, .key = &md5_key};
