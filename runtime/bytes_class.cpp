// The Bytes class: constructor, base64 and UTF-8 text, hexadecimal, and
// saving and loading whole files.
#include "runtime/bytes_class.h"

#include <climits>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "core/wstr.h"
#include "engine/binding_kit.h"
#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/native_args.h"
#include "engine/registration.h"
#include "engine/stream.h"
#include "engine/stream_file.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "host/base/virtual_path.h"
#include "platform/atomic_file.h"
#include "runtime/destination_warning.h"
#include "runtime/rt_args.h"

namespace nlv {

namespace {

// The most bytes a read gathers: what one Bytes object can hold.
constexpr int32_t max_loaded_bytes = INT32_MAX - 64;

// new Bytes(length): the object under construction is replaced by one of
// `length` zero bytes (a negative length makes an empty one). Called on an
// existing Bytes it only answers the new one.
value bytes_this(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(&bytes_dispatch);
  int32_t length = a.integer(0, 0);
  bool constructing = a.cells + 1 < vm.stack_end && a.result_cell() == self;
  value made = make_bytes(vm, nullptr, length < 0 ? 0 : length);
  if (constructing) a.result_cell() = made;
  return made;
}

// Without an argument the payload in base64; with any String the payload
// decoded as UTF-8.
value bytes_to_string(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(&bytes_dispatch);
  bool decode = a.has(0);
  if (decode) a.string(0);
  const char* data = reinterpret_cast<const char*>(bytes_data(self));
  int32_t length = bytes_length(self);
  if (decode) return make_string_from_tool(vm, tool::wstring::from_utf8(data, length));
  tool::string text = tool::base64(tool::slice<tool::byte>(bytes_data(self), length));
  return make_string_from_utf8(vm, text.c_str(), text.length());
}

value bytes_to_hex(VM& vm) {
  static constexpr char16_t digits[] = u"0123456789ABCDEF";
  value self = rt::native_args(vm).self_as(&bytes_dispatch);
  int32_t length = bytes_length(self);
  // Two digits a byte: the text's length, checked once against a String's.
  int64_t units = int64_t(length) * 2;
  if (units > INT32_MAX) vm.throw_out_of_memory();
  std::u16string text(size_t(units), u'0');
  for (int32_t i = 0; i < length; ++i) {
    uint8_t b = bytes_get(self, i);
    text[2 * size_t(i)] = digits[b >> 4];
    text[2 * size_t(i) + 1] = digits[b & 15];
  }
  return make_string(vm, text.data(), int32_t(text.size()));
}

value bytes_to_integer(VM&) { return undefined_value; }

tool::wstring resolved(const char16_t* units, int32_t length) {
  tool::wstring path(units, length);
  resolveVirtualPath(path, false);
  return path;
}

// Written through a temporary file renamed over the target only when every
// byte reached the disk, so a failed save never leaves half a file in place
// of a good one.
value bytes_save(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(&bytes_dispatch);
  auto [units, length] = a.string(0);
  if (!(vm.flags & vm_allow_files)) vm.throw_error(error_not_available, "FILE IO");
  if (length == 0) return false_value;
  tool::wstring given(units, length);
  warn_unless_data_path(given);
  tool::string path = resolved(given.c_str(), given.length()).utf8();
  std::string_view payload(reinterpret_cast<const char*>(bytes_data(self)), size_t(bytes_length(self)));
  return bool_value(writeFileAtomically(std::string(path.c_str(), size_t(path.length())), payload));
}

// Bytes.load(path): the whole file as a new Bytes object whose second spare
// value is the resolved path.
value bytes_load(VM& vm) {
  auto [units, length] = rt::native_args(vm).string(0);
  if (length == 0) return null_value;
  tool::wstring path = resolved(units, length);
  stream* in = open_file_stream(vm, path.c_str(), u"rb");
  if (!in) vm.throw_error(error_file_not_found, path);
  tool::array<tool::byte> bytes;
  try {
    read_bytes(vm, *in, -1, bytes);
  } catch (...) {
    in->close_and_release();
    throw;
  }
  in->close_and_release();
  return make_bytes_from(vm, bytes, path.c_str());
}

value bytes_length_get(VM&, value self) { return is_bytes(self) ? int_value(bytes_length(self)) : undefined_value; }

constinit native_method bytes_methods[] = {
    kit::method("this", bytes_this),
    kit::method("toString", bytes_to_string),
    kit::method("toHex", bytes_to_hex),
    kit::method("toInteger", bytes_to_integer),
    kit::method("save", bytes_save),
    kit::method("load", bytes_load),
    {nullptr, nullptr, {nullptr}, nullptr},
};

constinit native_property bytes_properties[] = {
    kit::property("length", bytes_length_get),
    {nullptr, nullptr, {nullptr}, {nullptr}, nullptr},
};

}  // namespace

void register_bytes_class(VM& vm) {
  vm.bytes_class = define_type_object(vm.root_scope(), "Bytes", &bytes_dispatch);
  add_native_methods(vm, &vm.bytes_class, bytes_methods);
  add_native_properties(vm, &vm.bytes_class, bytes_properties);
}

bool read_bytes(VM& vm, stream& s, int32_t count, tool::array<tool::byte>& out) {
  int32_t read = 0;
  for (int c; (c = s.get()) >= 0;) {
    if (out.size() >= max_loaded_bytes || out.push(tool::byte(c)) < 0) vm.throw_out_of_memory();
    if (count >= 0 && ++read >= count) return true;
  }
  return false;
}

value make_bytes_from(VM& vm, const tool::array<tool::byte>& bytes, const char16_t* origin) {
  value made = make_bytes(vm, bytes.head(), bytes.size());
  vm.push_checked(made);
  value name = make_string_from_wcs(vm, origin ? origin : u"");
  made = vm.pop();
  set_bytes_extra(made, 1, name);
  return made;
}

}  // namespace nlv
