// The binding layer: what the host and the binding classes use to talk to
// scripts. Everything goes through the native API table; the forwarders add
// defaults and friendlier types, `pinned` keeps a value alive from native
// code, `refusal` is what an argument reader or receiver check throws, the
// entry builders fill static class tables, and `stream` lets native code
// hand its own streams to the engine. A binding's natives, their argument
// readers and their receiver checks are the binding kit's
// (engine/binding_kit.h).
#pragma once

#include <cstdio>

#include "core/str.h"
#include "core/wstr.h"
#include "engine/nolvek_api.h"

namespace nolvek {

// The engine's table (the host shell's getter answers it).
const nolvek_native_api* get_native_api();

// The table, asked for once.
inline const nolvek_native_api* native_api() {
  static const nolvek_native_api* const api = get_native_api();
  return api;
}

// ---- plain forwards --------------------------------------------------------

inline nolvek_vm* new_vm(uint32_t features, uint32_t heap_size, uint32_t heap_increment) {
  return native_api()->create_vm(features, heap_size, heap_increment);
}
inline void release_vm(nolvek_vm* vm) { native_api()->destroy_vm(vm); }
inline nolvek_vm* thread_vm() { return native_api()->get_current_vm(); }
inline nolvek_value global_ns_of(nolvek_vm* vm) { return native_api()->get_global_ns(vm); }
inline nolvek_value current_ns_of(nolvek_vm* vm) { return native_api()->get_current_ns(vm); }
inline bool value_is_int(nolvek_value v) { return native_api()->is_int(v); }
inline bool value_is_float(nolvek_value v) { return native_api()->is_float(v); }
inline bool value_is_number(nolvek_value v) { return value_is_int(v) || value_is_float(v); }
inline bool value_is_symbol(nolvek_value v) { return native_api()->is_symbol(v); }
inline bool value_is_string(nolvek_value v) { return native_api()->is_string(v); }
inline bool value_is_array(nolvek_value v) { return native_api()->is_array(v); }
inline bool value_is_object(nolvek_value v) { return native_api()->is_object(v); }
inline bool value_is_function(nolvek_value v) { return native_api()->is_function(v); }
inline bool value_is_instance_of(nolvek_value v, nolvek_value cls) {
  return native_api()->is_instance_of(v, cls);
}
inline bool value_is_undefined(nolvek_value v) { return native_api()->is_undefined(v); }
inline bool value_is_null(nolvek_value v) { return native_api()->is_null(v); }
inline bool value_is_true(nolvek_value v) { return native_api()->is_true(v); }
inline bool value_is_false(nolvek_value v) { return native_api()->is_false(v); }
inline bool value_is_bool(nolvek_value v) { return value_is_true(v) || value_is_false(v); }
inline bool value_is_bytes(nolvek_value v) { return native_api()->is_bytes(v); }
inline bool value_bytes(nolvek_value v, const unsigned char** data, uint32_t* length) {
  return native_api()->get_bytes(v, data, length);
}
inline nolvek_value make_bool(bool b) { return native_api()->bool_value(b); }
inline nolvek_value make_int(int i) { return native_api()->int_value(i); }
inline nolvek_value make_float(double d) { return native_api()->float_value(d); }
// Length 0: up to the terminating 0 unit.
inline nolvek_value make_string(nolvek_vm* vm, const char16_t* text, uint32_t length = 0) {
  return native_api()->string_value(vm, text, length);
}
inline nolvek_value make_symbol(const char* name) { return native_api()->symbol_value(name); }
inline nolvek_value make_bytes(nolvek_vm* vm, const unsigned char* data, uint32_t length) {
  return native_api()->bytes_value(vm, data, length);
}
inline nolvek_value register_class(nolvek_vm* vm, const nolvek_class_def* def, nolvek_value ns = 0) {
  return native_api()->define_class(vm, def, ns);
}
inline nolvek_value new_instance(nolvek_vm* vm, nolvek_value cls) {
  return native_api()->create_object(vm, cls);
}
inline bool put_prop(nolvek_vm* vm, nolvek_value obj, nolvek_value key, nolvek_value v) {
  return native_api()->set_prop(vm, obj, key, v);
}
inline nolvek_value fetch_prop(nolvek_vm* vm, nolvek_value obj, nolvek_value key) {
  return native_api()->get_prop(vm, obj, key);
}
inline void* native_data(nolvek_value obj) { return native_api()->get_instance_data(obj); }
template <class T>
inline T* native_data_ptr(nolvek_value obj) {
  return static_cast<T*>(native_api()->get_instance_data(obj));
}
inline void put_native_data(nolvek_value obj, void* data) {
  native_api()->set_instance_data(obj, data);
}
inline nolvek_value new_array(nolvek_vm* vm, uint32_t n) { return native_api()->create_array(vm, n); }
inline bool put_elem(nolvek_vm* vm, nolvek_value arr, uint32_t i, nolvek_value v) {
  return native_api()->set_elem(vm, arr, i, v);
}
inline nolvek_value fetch_elem(nolvek_vm* vm, nolvek_value arr, uint32_t i) {
  return native_api()->get_elem(vm, arr, i);
}
inline uint32_t array_length(nolvek_vm* vm, nolvek_value arr) {
  return native_api()->get_array_size(vm, arr);
}
inline bool load_compiled_file(nolvek_vm* vm, const char16_t* path) {
  return native_api()->load_compiled(vm, path);
}
inline void raise_error(nolvek_vm* vm, const char16_t* message) {
  native_api()->throw_error(vm, message);
}
inline bool set_nth_retval(nolvek_vm* vm, int n, nolvek_value v) {
  return native_api()->set_nth_retval(vm, n, v);
}

// ---- forwards with something added ------------------------------------------

// The special values, asked for once.
nolvek_value make_nothing();
nolvek_value make_undefined();
nolvek_value make_null();

// The datum, or the default for any other kind of value.
int value_to_int(nolvek_value v, int fallback);
double value_to_float(nolvek_value v, double fallback);
bool value_to_bool(nolvek_value v, bool fallback);
// Empty for any other kind of value.
tool::string value_symbol_name(nolvek_value v);
tool::wstring value_to_wstring(nolvek_value v);

// In the calling thread's VM.
nolvek_value make_string_here(const char16_t* text, uint32_t length = 0);
nolvek_value make_bytes_here(const unsigned char* data, uint32_t length);

nolvek_value fetch_prop_by_name(nolvek_vm* vm, nolvek_value obj, const char* name);
// The result, or undefined when fn is not a script function or the call
// failed (the engine has reported the error).
nolvek_value call_function(nolvek_vm* vm, nolvek_value self, nolvek_value fn,
                           const nolvek_value* argv, uint32_t argc);

// A native's failure: records the message and answers undefined.
inline nolvek_value fail(nolvek_vm* vm, const char16_t* message) {
  raise_error(vm, message);
  return make_undefined();
}

// ---- pinned values ------------------------------------------------------------

// A script value held from native code: while attached to a VM it is a root
// of the collector and follows its object when it moves.
class pinned : public nolvek_pvalue {
 public:
  pinned() : nolvek_pvalue{} {}
  explicit pinned(nolvek_vm* vm) : nolvek_pvalue{} { attach(vm); }
  virtual ~pinned() { detach(); }
  pinned(const pinned&) = delete;
  pinned& operator=(const pinned&) = delete;

  // Detaches first; the value is cleared.
  void attach(nolvek_vm* vm) { native_api()->pin(vm, this); }
  void detach() {
    if (this->vm) native_api()->unpin(this);
  }
  void set(nolvek_value v) { this->value = v; }
  nolvek_value get() const { return this->value; }
  bool is_set() const { return this->value != 0; }
};

// A pinned holder made on its own (for example on another thread, since
// pinning takes the VM's lock); dispose() unpins and frees it.
nolvek_pvalue* nolvek_pvalue_with(nolvek_vm* vm, nolvek_value v);

// ---- refusals -------------------------------------------------------------------

// What an argument reader or a receiver check throws: the message the call
// fails with (engine/binding_kit.h's builders raise it).
class refusal {
 public:
  // "parameter %d, expecting %s", the first script argument being 0.
  refusal(int position, const char* expected);
  // The message itself (cut at 511 units).
  explicit refusal(const char16_t* message);
  char16_t text[512];
};

// ---- entry builders ----------------------------------------------------------

constexpr nolvek_method_def method(const char* name, nolvek_method_fn fn) {
  return nolvek_method_def{nullptr, name, {fn}, nullptr};
}
constexpr nolvek_prop_def property(const char* name, nolvek_getter_fn getter,
                                   nolvek_setter_fn setter = nullptr) {
  return nolvek_prop_def{nullptr, name, {getter}, {setter}, nullptr};
}
constexpr nolvek_const_def constant(const char* name, int32_t v) {
  nolvek_const_def c{};
  c.name = name;
  c.value.i = v;
  c.type = nolvek_const_int;
  return c;
}
// The entries that end each table.
constexpr nolvek_method_def end_methods() { return nolvek_method_def{}; }
constexpr nolvek_prop_def end_properties() { return nolvek_prop_def{}; }
constexpr nolvek_const_def end_constants() { return nolvek_const_def{}; }

// ---- streams -------------------------------------------------------------------

// A stream native code gives the engine: its nolvek_stream part carries the
// shared callbacks, which call these virtual operations.
class stream : public nolvek_stream {
 public:
  stream();
  virtual ~stream() { stream::close(); }
  stream(const stream&) = delete;
  stream& operator=(const stream&) = delete;

  virtual const char16_t* name() { return u""; }
  // The next character, or -1 at the end.
  virtual int read() { return -1; }
  virtual bool write(int) { return false; }
  // A derived stream releases its resources here.
  virtual void close() {}

  nolvek_stream* record() { return this; }
};

// Reads a file's bytes. The file stays closed when it cannot be opened; the
// destructor does not close it (call close()).
class file_istream : public stream {
 public:
  explicit file_istream(const tool::wstring& path);
  ~file_istream() override;
  const char16_t* name() override { return path_.c_str(); }
  int read() override;
  void close() override;

 private:
  std::FILE* file_ = nullptr;
  tool::wstring path_;
};

// (VM, namespace, stream or none, template flag): the result, or undefined
// after an error (which the engine reported).
nolvek_value run_stream(nolvek_vm* vm, nolvek_value ns, stream* in, bool template_mode);
void attach_std_streams(nolvek_vm* vm, stream* in, stream* out, stream* err);

}  // namespace nolvek
