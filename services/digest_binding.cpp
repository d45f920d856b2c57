// The script classes SHA1 and MD5: stateless, every member called on the
// class. Digests come back as new Bytes objects.
#include "services/binding_support.h"
#include "services/data_classes.h"
#include "services/digest.h"

namespace {

using namespace services_binding;

template <class Digest>
nolvek_value bytes_result(nolvek_vm* vm, const Digest& d) {
  return nolvek::make_bytes(vm, d.data(), uint32_t(d.size()));
}

nolvek_value sha1_string(nolvek_vm* vm) {
  try {
    tool::wstring text;
    nolvek::args(vm).skip().skip().read_string(text);
    return bytes_result(vm, sha1_of(bytes_of(utf8_of(text))));
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value sha1_bytes(nolvek_vm* vm) {
  nolvek_value v = nolvek::native_api()->get_arg_n(vm, first_argument);
  const unsigned char* data = nullptr;
  uint32_t length = 0;
  // Anything but a Bytes object is an argument error, never a digest of
  // whatever a pointer happened to hold.
  if (!nolvek::value_is_bytes(v) || !nolvek::value_bytes(v, &data, &length))
    return nolvek::fail(vm, nolvek::args::error(0, "Bytes").text);
  return bytes_result(vm, sha1_of({data, length}));
}

nolvek_value sha1_file(nolvek_vm* vm) {
  try {
    tool::wstring path;
    nolvek::args(vm).skip().skip().read_string(path);
    sha1_digest d;
    file_digest_status status = sha1_of_file(resolved_path(path), d);
    if (status != file_digest_status::ok) return fail(vm, file_digest_message(status));
    return bytes_result(vm, d);
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value md5_string(nolvek_vm* vm) {
  try {
    tool::wstring text;
    nolvek::args(vm).skip().skip().read_string(text);
    return bytes_result(vm, md5_of(bytes_of(utf8_of(text))));
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_method_def sha1_methods[] = {
    nolvek::method("string", sha1_string),
    nolvek::method("bytes", sha1_bytes),
    nolvek::method("file", sha1_file),
    nolvek::end_methods(),
};

nolvek_method_def md5_methods[] = {
    nolvek::method("string", md5_string),
    nolvek::end_methods(),
};

}  // namespace

const nolvek_class_def sha1_class = {"SHA1", sha1_methods, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, 0};
const nolvek_class_def md5_class = {"MD5", md5_methods, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, 0};
