// The global functions (hash, symbol, rand, gc, toInteger,
// toFloat, missed, crackUrl, membersOf), bound in the root scope from one
// table, and the text conversion the classes share.
#include <cmath>
#include <ctime>

#include "core/url.h"
#include "engine/binding_kit.h"
#include "engine/convert.h"
#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/native_class.h"
#include "engine/registration.h"
#include "engine/object.h"
#include "engine/stream.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"

namespace nlv {

namespace {

using rt::native_args;

// Exactly one script argument: none raises error 4, more error 3.
value one_argument(VM&, const native_args& a) {
  a.require(1, 1);
  return a[0];
}

// The hash's bits are returned as a signed 32-bit Integer, so a hash with its top bit set reaches
// the script as a negative number.
value global_hash(VM& vm) {
  native_args a(vm);
  return int_value(int32_t(value_hash(one_argument(vm, a))));
}

// A symbol comes back unchanged and a String is turned into the symbol of that name; an Integer,
// undefined or other kind of value raises the wrong-type error.
value global_symbol(VM& vm) {
  native_args a(vm);
  value v = one_argument(vm, a);
  if (is_symbol(v)) return v;
  if (!is_string(v)) vm.throw_wrong_type(v);
  return symbol_value_of_string(v);
}

// The minimal-standard generator in Schrage's form; one process-wide state,
// seeded from the clock on first use. Not for anything that needs secrecy.
int64_t rand_seed = 0;
bool rand_ready = false;

// The result is never negative, since the state is positive and % takes the sign of its left side:
// rand(10) and rand(-10) both give 0 to 9. A zero argument gives the whole state.
value global_rand(VM& vm) {
  native_args a(vm);
  value n = one_argument(vm, a);
  if (!is_int(n)) vm.throw_wrong_type(n);
  if (!rand_ready) {
    rand_seed = int64_t(std::time(nullptr));
    rand_ready = true;
  }
  // Zero would map to itself in the step below and the sequence would stay at 0 for good.
  if (rand_seed == 0) rand_seed = 1;
  int64_t hi = rand_seed / 127773;
  int64_t lo = rand_seed - hi * 127773;
  // Splitting the state keeps the product small and equals 16807 * seed modulo 0x7FFFFFFF. State 1
  // gives hi 0, lo 1 and so 16807; state 127773 gives hi 1, lo 0 and so -2836, which the next line
  // lifts to 2147480811.
  rand_seed = 16807 * lo - 2836 * hi;
  if (rand_seed < 0) rand_seed += 0x7FFFFFFF;
  int64_t m = int_of(n);
  if (m == 0) return int_value(int32_t(uint32_t(rand_seed)));
  return int_value(int32_t(rand_seed % m));
}

value global_gc(VM& vm) {
  native_args a(vm);
  a.require(0, 0);
  vm.collect_garbage();
  return undefined_value;
}

// The fallback answers for text without a leading number and for kinds that have no conversion
// here; undefined and null give 0 even when a fallback was passed.
value global_to_integer(VM& vm) {
  native_args a(vm);
  a.require(1);
  value v = a[0];
  value fallback = a.argc() >= 2 ? a[1] : undefined_value;
  if (is_int(v) || is_float(v) || is_bool(v)) return to_integer(vm, v);
  if (v == undefined_value || v == null_value) return int_value(0);
  if (is_string(v)) {
    // Whether anything was parsed: to_integer answers 0 for both "0" and
    // "abc", so the text is looked at for a leading number.
    const char16_t* s = string_chars(v);
    int32_t n = string_length(v), i = 0;
    while (i < n && (s[i] == ' ' || (s[i] >= 9 && s[i] <= 13))) ++i;
    // One sign at most, with the digit right behind it: "-5px" goes on to to_integer, while "- 5",
    // "--5", ".5" and the empty string give the fallback.
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (i < n && s[i] >= '0' && s[i] <= '9') return to_integer(vm, v);
    return fallback;
  }
  return fallback;
}

// Unlike toInteger, the text isn't scanned first: to_float does the parsing, and a result that is
// no Float or is NaN means the fallback.
value global_to_float(VM& vm) {
  native_args a(vm);
  a.require(1);
  value v = a[0];
  value fallback = a.argc() >= 2 ? a[1] : undefined_value;
  if (is_float(v)) return v;
  if (is_int(v)) return float_value(int_of(v));
  if (v == true_value) return float_value(1.0);
  if (v == false_value || v == undefined_value || v == null_value) return float_value(0.0);
  if (is_string(v)) {
    value f = to_float(vm, v);
    return is_float(f) && !std::isnan(float_of(f)) ? f : fallback;
  }
  return fallback;
}

// True for the nothing value alone; undefined and null give false.
value global_missed(VM& vm) {
  native_args a(vm);
  return bool_value(one_argument(vm, a) == nothing_value);
}

// Stores key (a symbol) = v into the object in the cell through the Object
// item store.
void store_member(VM& vm, value* obj_cell, const char* key, value v) {
  object_set_item(vm, *obj_cell, symbol_value_of(key), v);
}

// Takes the object by its stack cell and reads it again at the store, because making the String
// can allocate and move the object.
void store_text(VM& vm, value* obj_cell, const char* key, const tool::string& text) {
  tool::wstring wide = tool::url::unescape(text.c_str());
  value s = make_string_from_tool(vm, wide);
  store_member(vm, obj_cell, key, s);
}

// Empty text and text the parser refuses give null, so a caller tests the result before reading
// members.
value global_crack_url(VM& vm) {
  native_args a(vm);
  auto [units, length] = a.string(0);
  if (length == 0) return null_value;
  tool::wstring text(units, length);
  tool::url u;
  if (!u.parse(text.c_str())) return null_value;
  // The object stays on the VM stack while the members are added, which keeps it reachable through
  // the allocations; the pop at the end takes it off and returns it.
  vm.push_checked(make_object(vm, vm.object_class));
  value* obj = vm.sp;
  // A negative port from the parser is stored as 0.
  store_member(vm, obj, "port", int_value(u.port < 0 ? 0 : u.port));
  store_text(vm, obj, "protocol", u.scheme);
  store_text(vm, obj, "hostname", u.host);
  store_text(vm, obj, "anchor", u.anchor);
  // For a local URL these two members are left out altogether, not stored as empty text.
  if (!u.is_local()) {
    store_text(vm, obj, "username", u.user);
    store_text(vm, obj, "password", u.password);
  }
  store_text(vm, obj, "params", u.query);
  store_text(vm, obj, "dir", u.dir());
  store_text(vm, obj, "name", u.name());
  store_text(vm, obj, "ext", u.ext());
  store_text(vm, obj, "name_ext", u.filename());
  return vm.pop();
}

// Walks the source with object_next and stores what it yields into a new object made without a
// class. Copy and position live in stack cells because the walk updates the position through its
// pointer and the stores may allocate.
value global_members_of(VM& vm) {
  native_args a(vm);
  value src = one_argument(vm, a);
  if (!is_object_like(src)) vm.throw_wrong_type(src);
  vm.push_checked(make_object(vm, undefined_value));
  value* copy = vm.sp;
  vm.push_checked(nothing_value);
  value* position = vm.sp;
  for (;;) {
    // The source is read from its argument cell on each turn, not from src, which a collection
    // could leave pointing at the old place.
    value v = object_next(vm, position, a[0], 2);
    if (v == nothing_value) break;
    // The value is pushed so that it survives a collection during the store, and is dropped again
    // before the next step.
    vm.push_checked(v);
    // object_next leaves the member's key in register 1; it is read before another engine call can
    // overwrite it.
    value key = vm.registers[1];
    object_set_item(vm, *copy, key, vm.stack_top());
    vm.drop(1);
  }
  // Removes the position cell, which lies above the copy, so that the pop returns the copy.
  vm.drop(1);
  return vm.pop();
}

native_method global_functions[] = {
    kit::method("hash", global_hash),
    kit::method("symbol", global_symbol),
    kit::method("rand", global_rand),
    kit::method("gc", global_gc),
    kit::method("toInteger", global_to_integer),
    kit::method("toFloat", global_to_float),
    kit::method("missed", global_missed),
    kit::method("crackUrl", global_crack_url),
    kit::method("membersOf", global_members_of),
    {nullptr, nullptr, {}, nullptr},
};

}  // namespace

// A symbol is written as the bare characters of its name; other values go through the stream's
// put_value.
bool write_text(VM& vm, value v, stream& out) {
  if (is_string(v)) return out.put_value(vm, v);
  if (is_symbol(v)) return out.put_str(symbol_name_chars(v));
  return out.put_value(vm, v);
}

value call_back(VM& vm, value self, value fn, int argc, const value* argv) {
  return vm.call_with_argv(self, fn, argc, argv);
}

void install_global_functions(VM& vm) { define_global_functions(vm.root_scope(), global_functions); }

}  // namespace nlv
