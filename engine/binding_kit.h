// The binding kit: one way to bind a native class to scripts.
//
// A class has a key (class_key): its identity, given to the engine in its
// definition and compared by address, and the message with which it refuses
// a receiver (any value that is not one of its instances, or an instance
// whose native object is gone). Its members are table lines made by the
// builders below; each builder wraps its native once, so the native receives
// its receiver already checked and never writes a try/catch or a null check:
// the kit's readers and accessors throw a `refusal`, which the wrapper turns
// into the script error of the call.
//
//   // stack_layout_binding.cpp
//   constinit const nolvek::kit::class_key layout_key{.refused = kit::message::object_destroyed};
//
//   // A method: the call (arguments by script position) and the live native object.
//   nolvek_value set_margin(kit::call& c, SkStackViewLayout& l) {
//     l.setMargin(SkRect::MakeLTRB(c.integer(0), c.integer(1), c.integer(2), c.integer(3)));
//     return c.self();
//   }
//   // A property: the getter answers, the setter takes the value.
//   nolvek_value get_pack(nolvek_vm*, SkStackViewLayout& l) { return kit::symbol(pack_names, l.getPack()); }
//   void set_pack(nolvek_vm*, SkStackViewLayout& l, nolvek_value v) {
//     l.setPack(Pack(kit::choice(v, pack_names, u"Symbol expected", u"Unknown pack")));
//   }
//
//   nolvek_method_def methods[] = {
//       kit::constructor<layout_key, construct>("this"),  // an instance, native object or not
//       kit::method<layout_key, set_margin>("setMargin"),
//       kit::end_methods(),
//   };
//   nolvek_prop_def properties[] = {
//       kit::property<layout_key, get_pack, set_pack>("pack"),
//       kit::end_properties(),
//   };
//   nolvek_class_def layout_class{.name = "StackLayout", .methods = methods, .properties = properties,
//                                 .finalizer = finalize, .key = &layout_key};
//   ... nolvek::register_class(vm, &layout_class, ns);
//
// The builders:
//   method<K, f>(name)         f(call&, T&): an instance of K's class with its native object (as T)
//   constructor<K, f>(name)    f(call&): an instance of K's class, its native object set or not
//                              (the constructor "this", and members such as isValid)
//   class_method<K, f>(name)   f(call&): called on K's class or a script class derived from it
//                              (refused with K's `not_class` message when it has one)
//   property<K, get, set>(name)  get(nolvek_vm*, T&) -> value; set(nolvek_vm*, T&, value) or none
//   item_getter<K, f>()        the class definition's get_item: f(nolvek_vm*, T&, key)
//   iterator<K, f>()           the class definition's iterator: f(nolvek_vm*, T&, position*, mode)
//   instance_property<K, get, set>(name)  get(nolvek_vm*, T*): the native object, or null for an
//                              instance without one (a script class whose constructor never
//                              reached the native one)
//   instance_method<K, f>(name)  f(call&, T*): the same for a method
//   native<K, f>()             method<K, f>'s wrapped native alone
// A key's `base` names a wider key whose members also take this class's
// objects (a Window is a View to View's members); `alive` can refuse a
// native object that still exists but is finished (an ended timer).
//
// The runtime's own natives (value f(VM&), engine/function.h) read their
// arguments with native_args (engine/native_args.h), whose readers raise the
// errors themselves; their tables are made with the same names:
// kit::method(name, f), kit::property(name, get, set), each entry stamped
// with its record.
#pragma once

#include <cstdint>
#include <cstddef>
#include <span>
#include <type_traits>

#include "core/wstr.h"
#include "engine/function.h"
#include "engine/nolvek.h"

namespace nolvek::kit {

// ---- the shared messages -----------------------------------------------------

namespace message {
inline constexpr char16_t object_destroyed[] = u"Object already destroyed";
inline constexpr char16_t disposed[] = u"Disposed object exception";
inline constexpr char16_t symbol_expected[] = u"Symbol expected";
inline constexpr char16_t symbol_required[] = u"Symbol required!";
inline constexpr char16_t symbol_or_array_expected[] = u"Symbol or array expected";
inline constexpr char16_t unknown_style[] = u"Unknown style!";
inline constexpr char16_t unknown_orientation[] = u"Unknown orientation";
}  // namespace message

// ---- refusals ------------------------------------------------------------------

// Thrown by the kit's readers and accessors; a builder's wrapper makes it
// the call's script error.
using nolvek::refusal;
[[noreturn]] void refuse(const char16_t* message);

// ---- class identity --------------------------------------------------------------

struct class_key {
  // The class's message for every receiver it refuses.
  const char16_t* refused = message::object_destroyed;
  // A key whose members take this class's objects as well, or null.
  const class_key* base = nullptr;
  // Null, or false for a native object that exists but counts as gone.
  bool (*alive)(void* native) = nullptr;
  // The message of a class method reached on anything but the class (a
  // static factory called on another class); `refused` when null.
  const char16_t* not_class = nullptr;
};

// True for an instance of the key's class (a class defined with the key, a
// class defined with a key whose bases lead to it, a native class derived
// from one of those, or a script class derived from any of them).
bool is_instance(nolvek_value v, const class_key& key);
// True for the key's class value itself, or a script class derived from it.
bool is_class(nolvek_vm* vm, nolvek_value v, const class_key& key);

// The native object of an instance of the key's class; throws the key's
// refusal for any other value, and for an instance whose native object is
// missing or gone.
void* native_of(nolvek_value v, const class_key& key);
template <class T>
T& receiver(nolvek_value v, const class_key& key) {
  return *static_cast<T*>(native_of(v, key));
}
// For a value passed as an argument: throws `not_instance` for a value of
// another class and the key's refusal for an instance without its object.
template <class T>
T& argument(nolvek_value v, const class_key& key, const char16_t* not_instance) {
  if (!is_instance(v, key)) refuse(not_instance);
  return receiver<T>(v, key);
}
// The same for an argument whose instance may hold no native object (made
// by a script class whose constructor never reached the native one): its
// native object, or null for such an instance.
template <class T>
T* argument_or_null(nolvek_value v, const class_key& key, const char16_t* not_instance) {
  if (!is_instance(v, key)) refuse(not_instance);
  return static_cast<T*>(native_data(v));
}

// ---- arguments ---------------------------------------------------------------------

// The running native call: `this` and the script's arguments by position
// (0 is the first). A required argument that is missing or of another kind
// throws "parameter N, expecting KIND"; the forms with a fallback answer it
// when the argument was not passed (a passed undefined is still refused).
class call {
 public:
  explicit call(nolvek_vm* vm) : vm_(vm), count_(native_api()->get_arg_count(vm)) {}

  nolvek_vm* vm() const { return vm_; }
  nolvek_value self() const { return native_api()->get_arg_n(vm_, 0); }
  // How many script arguments were passed.
  uint32_t count() const { return count_ > 2 ? count_ - 2 : 0; }
  bool has(uint32_t i) const { return i < count(); }

  // Any value; 0 (no value) when not passed.
  nolvek_value value(uint32_t i) const { return has(i) ? native_api()->get_arg_n(vm_, i + 2) : 0; }
  int integer(uint32_t i) const;
  int integer(uint32_t i, int fallback) const { return has(i) ? integer(i) : fallback; }
  double number(uint32_t i) const;
  double number(uint32_t i, double fallback) const { return has(i) ? number(i) : fallback; }
  bool boolean(uint32_t i) const;
  bool boolean(uint32_t i, bool fallback) const { return has(i) ? boolean(i) : fallback; }
  tool::wstring text(uint32_t i) const;
  tool::wstring text(uint32_t i, const tool::wstring& fallback) const { return has(i) ? text(i) : fallback; }

 private:
  nolvek_value raw(uint32_t i) const { return native_api()->get_arg_n(vm_, i + 2); }
  nolvek_vm* vm_;
  uint32_t count_;
};

// The readers on their own, for a value at script position `position`.
int read_integer(nolvek_value v, int position);
double read_number(nolvek_value v, int position);
bool read_boolean(nolvek_value v, int position);
tool::wstring read_text(nolvek_value v, int position);

// ---- symbols ------------------------------------------------------------------------

// The position of the symbol's name in the vocabulary; -1 for another name,
// -2 for a value that is no symbol.
int find_choice(nolvek_value v, std::span<const char* const> vocabulary);
// The same, throwing not_symbol or unknown.
int choice(nolvek_value v, std::span<const char* const> vocabulary, const char16_t* not_symbol,
           const char16_t* unknown);
// The symbol at the position, or undefined outside the vocabulary.
nolvek_value symbol(std::span<const char* const> vocabulary, int position);

// ---- the builders ----------------------------------------------------------------------

namespace detail {

// The one entry of every kit native: runs the body, and makes a refusal the
// call's error (recorded, raised by the engine when the native returns).
template <class Body>
inline nolvek_value enter(nolvek_vm* vm, Body&& body) {
  try {
    return body();
  } catch (const refusal& r) {
    return fail(vm, r.text);
  }
}

template <class F>
struct native_type;
template <class T>
struct native_type<nolvek_value (*)(call&, T&)> {
  using type = T;
};
template <class T>
struct native_type<nolvek_value (*)(nolvek_vm*, T&)> {
  using type = T;
};
template <class T>
struct native_type<void (*)(nolvek_vm*, T&, nolvek_value)> {
  using type = T;
};
template <class T>
struct native_type<nolvek_value (*)(nolvek_vm*, T&, nolvek_value)> {
  using type = T;
};
template <class T>
struct native_type<nolvek_value (*)(nolvek_vm*, T&, nolvek_value*, int)> {
  using type = T;
};
template <auto F>
using native_t = typename native_type<decltype(F)>::type;

template <const class_key& K, auto F>
nolvek_value method_entry(nolvek_vm* vm) {
  return enter(vm, [vm] {
    call c(vm);
    return F(c, receiver<native_t<F>>(c.self(), K));
  });
}

template <const class_key& K, auto F>
nolvek_value constructor_entry(nolvek_vm* vm) {
  return enter(vm, [vm] {
    call c(vm);
    if (!is_instance(c.self(), K)) refuse(K.refused);
    return F(c);
  });
}

template <const class_key& K, auto F>
nolvek_value class_method_entry(nolvek_vm* vm) {
  return enter(vm, [vm] {
    call c(vm);
    if (!is_class(vm, c.self(), K)) refuse(K.not_class ? K.not_class : K.refused);
    return F(c);
  });
}

template <const class_key& K, auto F>
nolvek_value getter_entry(nolvek_vm* vm, nolvek_value self) {
  return enter(vm, [vm, self] { return F(vm, receiver<native_t<F>>(self, K)); });
}

template <const class_key& K, auto F>
void setter_entry(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  enter(vm, [vm, self, v] {
    F(vm, receiver<native_t<F>>(self, K), v);
    return nolvek_value(0);
  });
}

template <const class_key& K, auto F>
nolvek_value item_entry(nolvek_vm* vm, nolvek_value self, nolvek_value key) {
  return enter(vm, [vm, self, key] { return F(vm, receiver<native_t<F>>(self, K), key); });
}

template <const class_key& K, auto F>
nolvek_value iterator_entry(nolvek_vm* vm, nolvek_value* position, nolvek_value self, int mode) {
  return enter(vm, [vm, position, self, mode] { return F(vm, receiver<native_t<F>>(self, K), position, mode); });
}

}  // namespace detail

template <const class_key& K, auto F>
constexpr nolvek_method_def method(const char* name) {
  return nolvek_method_def{&nlv::native_function_dispatch, name, {&detail::method_entry<K, F>}, nullptr};
}
template <const class_key& K, auto F>
constexpr nolvek_method_def constructor(const char* name) {
  return nolvek_method_def{&nlv::native_function_dispatch, name, {&detail::constructor_entry<K, F>}, nullptr};
}
template <const class_key& K, auto F>
constexpr nolvek_method_def class_method(const char* name) {
  return nolvek_method_def{&nlv::native_function_dispatch, name, {&detail::class_method_entry<K, F>}, nullptr};
}
template <const class_key& K, auto Get, auto Set = nullptr>
constexpr nolvek_prop_def property(const char* name) {
  nolvek_prop_def p{&nlv::native_property_dispatch, name, {nullptr}, {nullptr}, nullptr};
  if constexpr (!std::is_same_v<decltype(Get), std::nullptr_t>) p.getter.plain = &detail::getter_entry<K, Get>;
  if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) p.setter.plain = &detail::setter_entry<K, Set>;
  return p;
}
template <const class_key& K, auto F>
constexpr nolvek_get_item_fn item_getter() {
  return &detail::item_entry<K, F>;
}
template <const class_key& K, auto F>
constexpr nolvek_iterator_fn iterator() {
  return &detail::iterator_entry<K, F>;
}
// ---- instance members and bare entries ----------------------------------------------------

// A property that answers for an object holding nothing: get(nolvek_vm*,
// T*) -> value, set(nolvek_vm*, T*, value) or none, receive the native
// object of an instance of K's class, or null for an instance without one;
// any other value, K's class itself included, is refused with K's message.
namespace detail {
template <class F>
struct pointer_type;
template <class T>
struct pointer_type<nolvek_value (*)(nolvek_vm*, T*)> {
  using type = T;
};
template <class T>
struct pointer_type<void (*)(nolvek_vm*, T*, nolvek_value)> {
  using type = T;
};
template <const class_key& K>
void* native_or_null(nolvek_value self) {
  if (!is_instance(self, K)) refuse(K.refused);
  return native_data(self);
}
template <class T>
struct pointer_type<nolvek_value (*)(call&, T*)> {
  using type = T;
};
template <const class_key& K, auto F>
nolvek_value instance_method_entry(nolvek_vm* vm) {
  using T = typename pointer_type<decltype(F)>::type;
  return enter(vm, [vm] {
    call c(vm);
    return F(c, static_cast<T*>(native_or_null<K>(c.self())));
  });
}
template <const class_key& K, auto F>
nolvek_value instance_getter_entry(nolvek_vm* vm, nolvek_value self) {
  using T = typename pointer_type<decltype(F)>::type;
  return enter(vm, [vm, self] { return F(vm, static_cast<T*>(native_or_null<K>(self))); });
}
template <const class_key& K, auto F>
void instance_setter_entry(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  using T = typename pointer_type<decltype(F)>::type;
  enter(vm, [vm, self, v] {
    F(vm, static_cast<T*>(native_or_null<K>(self)), v);
    return nolvek_value(0);
  });
}
}  // namespace detail
template <const class_key& K, auto Get, auto Set = nullptr>
constexpr nolvek_prop_def instance_property(const char* name) {
  nolvek_prop_def p{&nlv::native_property_dispatch, name, {nullptr}, {nullptr}, nullptr};
  p.getter.plain = &detail::instance_getter_entry<K, Get>;
  if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) p.setter.plain = &detail::instance_setter_entry<K, Set>;
  return p;
}
// A method that answers for an object holding nothing: f(call&, T*) -> value
// receives the native object as instance_property's accessors do.
template <const class_key& K, auto F>
constexpr nolvek_method_def instance_method(const char* name) {
  return nolvek_method_def{&nlv::native_function_dispatch, name, {&detail::instance_method_entry<K, F>}, nullptr};
}
// The wrapped native of method<K, f> on its own, for a table one module
// fills for another's class.
template <const class_key& K, auto F>
constexpr nolvek_method_fn native() {
  return &detail::method_entry<K, F>;
}

// The entries that end each table.
constexpr nolvek_method_def end_methods() { return nolvek_method_def{}; }
constexpr nolvek_prop_def end_properties() { return nolvek_prop_def{}; }

// ---- the runtime's tables ------------------------------------------------------------

constexpr nlv::native_method method(const char* name, nlv::native_handler f) {
  return nlv::native_method{&nlv::native_function_dispatch, name, {f}, nullptr};
}
constexpr nlv::native_property property(const char* name, nlv::native_getter get,
                                        nlv::native_setter set = nullptr) {
  nlv::native_property p{&nlv::native_property_dispatch, name, {get}, {nullptr}, nullptr};
  p.setter.plain = set;
  return p;
}
// A property whose accessors receive the entry's data.
constexpr nlv::native_property property(const char* name, nlv::native_getter_with_data get,
                                        nlv::native_setter_with_data set, void* data) {
  nlv::native_property p{&nlv::native_property_dispatch, name, {nullptr}, {nullptr}, data};
  p.getter.with_data = get;
  p.setter.with_data = set;
  return p;
}

}  // namespace nolvek::kit

namespace nlv {
namespace kit = nolvek::kit;
}
