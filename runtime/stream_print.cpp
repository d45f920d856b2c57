// Writing text to Streams: print and println (values separated by spaces),
// $ and $n (values as text, without separators), printf; and scanf.
//
// A write the stream refused is never reported as success: each of these
// stops at the first refused character and answers false.
#include <string>

#include "engine/error.h"
#include "engine/native_args.h"
#include "engine/stream.h"
#include "engine/stream_object.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"
#include "runtime/script_printf.h"
#include "runtime/stream_natives.h"

namespace nlv::stream_natives {

namespace {

enum class text_form { printed, plain };

// The stream of `this`, which must be exactly a Stream; null when closed.
stream* exact_receiver(VM& vm, const rt::native_args& a) {
  if (!is_stream(vm, a.self())) vm.throw_wrong_type_expected(a.self(), "Stream");
  return stream_of(vm, a.self());
}

// Writes the arguments from `first` on; printed values are separated by
// one space. The stream is looked up again for each value, since writing
// a value may run code that closes it.
bool write_arguments(VM& vm, rt::native_args& a, int first, text_form form) {
  for (int i = first; i < a.argc(); ++i) {
    stream* s = stream_of(vm, a.self());
    if (!s) return false;
    if (form == text_form::printed && i > first && !s->put(' ')) return false;
    bool written = form == text_form::printed ? s->put_value(vm, a[i]) : nlv::write_text(vm, a[i], *s);
    if (!written) return false;
  }
  return true;
}

// Ends the line; false when the line or its end was refused.
bool end_line(VM& vm, const rt::native_args& a, bool written) {
  stream* s = stream_of(vm, a.self());
  return s && s->put('\n') && written;
}

value write_values(VM& vm, text_form form, bool line) {
  rt::native_args a(vm);
  if (!exact_receiver(vm, a)) return false_value;
  bool written = write_arguments(vm, a, 0, form);
  if (line) written = end_line(vm, a, written);
  return bool_value(written);
}

}  // namespace

value print(VM& vm) { return write_values(vm, text_form::printed, false); }
value println(VM& vm) { return write_values(vm, text_form::printed, true); }
value write_text(VM& vm) { return write_values(vm, text_form::plain, false); }
value write_text_line(VM& vm) { return write_values(vm, text_form::plain, true); }

value printf(VM& vm) {
  rt::native_args a(vm);
  a.require(1);
  stream* s = exact_receiver(vm, a);
  return bool_value(s && script_printf(vm, *s, 0));
}

// The format is copied first: the Array the scan fills allocates, and a
// collection moves the String.
value scanf(VM& vm) {
  rt::native_args a(vm);
  void* word = a.self_native(vm.record(vm_record::stream));
  const char16_t* format = a.string(0).units;
  if (!word) return false_value;
  std::u16string format_copy(format);
  return script_scanf(vm, *static_cast<stream*>(word), format_copy.c_str());
}

}  // namespace nlv::stream_natives
