// The engine's argument parser.
#include "engine/parse_args.h"

#include <cstdarg>

#include "engine/convert.h"
#include "engine/error.h"
#include "engine/native_class.h"
#include "engine/string_obj.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The pointer has lost its type, so T alone decides how many bytes are written; it must match what
// the caller of parse_args passed for the letter.
template <class T>
void put(void* out, T v) {
  *static_cast<T*>(out) = v;
}
// Taking the list by reference lets the argument read here count as consumed for the caller too.
template <class T>
void put(va_list& ap, T v) {
  put(va_arg(ap, void*), v);
}

int32_t integer_or_raise(VM& vm, value v) {
  if (!is_int(v)) vm.throw_wrong_type_expected(v, "integer");
  return int_of(v);
}

double number_or_raise(VM& vm, value v) {
  if (!is_number(v)) vm.throw_wrong_type_expected(v, "float");
  return number_of(v);
}

// A null target means a 'P' without '=', where any native object would have done.
[[noreturn]] void raise_not_instance(VM& vm, value v, const dispatch* target) {
  vm.throw_wrong_type_expected(v, target ? target->name : "CObject");
}

// 'P=': a record of the chain has the target as its base kind.
bool record_has_base(const dispatch* d, const dispatch* target) {
  // The depth limit ends the walk on a chain that loops, with the answer false.
  for (int depth = 0; d && depth < 256; ++depth, d = d->native_base)
    if (d->base == target) return true;
  return false;
}

// The output comes first, then the extra argument of the modifier.
void read_value(VM& vm, va_list& ap, value v, bool or_undefined, bool typed) {
  void* out = va_arg(ap, void*);
  // Read before the undefined test, which may return early: left unread, it would be taken for the
  // output of the next letter.
  const dispatch* target = typed ? va_arg(ap, const dispatch*) : nullptr;
  if (or_undefined && v == undefined_value) {
    put(out, value{});
    return;
  }
  if (target && !record_derives_from(value_class_of(v), target)) raise_not_instance(vm, v, target);
  put(out, v);
}

void read_pointer(VM& vm, va_list& ap, value v, bool or_undefined, bool typed) {
  void* out = va_arg(ap, void*);
  const dispatch* target = typed ? va_arg(ap, const dispatch*) : nullptr;
  if (or_undefined && v == undefined_value) {
    put<void*>(out, nullptr);
    return;
  }
  // The native object test comes first and applies without a target too, since the data word is
  // read from the object below.
  if (!is_native_object(v) || (target && !record_has_base(record_of(v), target)))
    raise_not_instance(vm, v, target);
  put(out, native_data_word(v));
}

void read_string(VM& vm, va_list& ap, value v, bool or_undefined, bool counted) {
  void* out = va_arg(ap, void*);
  void* length = counted ? va_arg(ap, void*) : nullptr;
  if (or_undefined && v == undefined_value) {
    put<const char16_t*>(out, nullptr);
    if (length) put<int32_t>(length, 0);
    return;
  }
  if (!is_string(v)) vm.throw_wrong_type(v);
  put<const char16_t*>(out, string_chars(v));
  if (length) put<int32_t>(length, string_length(v));
}

}  // namespace

// Each letter uses up one cell, and the modifiers after it are gathered before its output is
// written. With three cells, "**i|i" reads the integer, then runs out at the last letter and
// answers -1; with four it answers 0.
int parse_args(VM& vm, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int remaining = vm.arg_count;
  bool optional = false;
  int cell = 1;
  try {
    for (const char* p = format; *p; ++p) {
      char letter = *p;
      if (letter == '|') {
        optional = true;
        continue;
      }
      // Counted before the letter is looked at, so an unknown letter raises its error only if a
      // cell is left for it.
      if (--remaining < 0) break;
      value v = vm.arg(cell++);
      bool or_undefined = false, typed = false, counted = false;
      // '?' has to stand before '=' or '#'. In "V=?" it would be taken as a letter of its own.
      if ((letter == 'S' || letter == 'V' || letter == 'P') && p[1] == '?') {
        or_undefined = true;
        ++p;
      }
      if ((letter == 'V' || letter == 'P') && p[1] == '=') {
        typed = true;
        ++p;
      } else if (letter == 'S' && p[1] == '#') {
        counted = true;
        ++p;
      }
      switch (letter) {
        case '*': break;
        case 'B': put<bool>(ap, v != false_value); break;
        // The conversion keeps the low bits without a range check: 300 arrives as 44.
        case 'c': put<int8_t>(ap, int8_t(integer_or_raise(vm, v))); break;
        case 's':
          if (!is_int(v)) vm.throw_wrong_type(v);
          put<int16_t>(ap, int16_t(int_of(v)));
          break;
        case 'i':
        case 'l': put<int32_t>(ap, integer_or_raise(vm, v)); break;
        case 'I':
          if (is_float(v))
            put<int32_t>(ap, float_to_int(float_of(v)));
          else if (is_bool(v))
            put<int32_t>(ap, v == true_value ? 1 : 0);
          else
            put<int32_t>(ap, integer_or_raise(vm, v));
          break;
        case 'd':
        case 'D': put<double>(ap, number_or_raise(vm, v)); break;
        case 'f':
        case 'F': put<float>(ap, float(number_or_raise(vm, v))); break;
        case 'L':
          if (!is_symbol(v)) vm.throw_wrong_type_expected(v, "symbol");
          put<uint32_t>(ap, symbol_id_of(v));
          break;
        case 'S': read_string(vm, ap, v, or_undefined, counted); break;
        case 'V': read_value(vm, ap, v, or_undefined, typed); break;
        case 'P': read_pointer(vm, ap, v, or_undefined, typed); break;
        default: vm.throw_error(error_bad_parse_code);
      }
    }
  } catch (...) {
    // The list must be ended in this function on the way out of an error as well.
    va_end(ap);
    throw;
  }
  va_end(ap);
  // Outputs of the letters already read have been written by the time this raises.
  if (remaining < 0) {
    if (!optional) vm.throw_wrong_arg_count(*vm.arg_pointer);
    return -1;
  }
  return remaining;
}

}  // namespace nlv
