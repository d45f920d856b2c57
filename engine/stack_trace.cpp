// The call-stack lines kept by every Error object, and the TRACE array.
#include "engine/stack_trace.h"

#include <cstring>

#include "core/printf.h"
#include "engine/bytes.h"
#include "engine/call.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/stream.h"
#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/vector.h"

namespace nlv {

namespace {

constexpr int32_t max_trace_entries = 256;

int32_t read_int32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The running code's offset: the instruction being executed.
int64_t running_offset(VM& vm) { return vm.ip && vm.code_start ? vm.ip - vm.code_start - 1 : -1; }

// A frame saves its return point, which is where the next line may begin;
// its last byte before that belongs to the call itself.
int64_t call_offset(uint32_t return_point) { return int64_t(return_point) - 1; }

bool put_name(stream& out, value name) {
  if (is_string(name)) {
    tool::wstring text = text_of(name);
    return out.put_chars(text.begin(), text.end());
  }
  if (!is_symbol(name)) return true;
  tool::wstring text = text_of(name);
  return out.put_chars(text.begin(), text.end());
}

bool put_line_number(stream& out, int32_t line) {
  char buf[16];
  tool::snprintf(buf, sizeof buf, "%d", line);
  return out.put_str(buf);
}

void write_running_code(VM& vm, stream& out) {
  value code = vm.current_code;
  value name = tuple_get(code, code_function_name);
  value file = tuple_get(code, code_source_name);
  int32_t line = line_of_offset(code, running_offset(vm));
  if (line) {
    out.put_str("\tat ");
    put_name(out, name);
    out.put('\t');
    put_name(out, file);
    out.put('\t');
    put_line_number(out, line);
    out.put('\n');
  } else if (name == undefined_value && !vm.source_name.is_empty()) {
    out.put_str("\tat ");
    out.put_chars(vm.source_name.begin(), vm.source_name.end());
    out.put('\n');
  } else if (is_symbol(name) || is_string(name)) {
    out.put_str("\tat ");
    put_name(out, name);
    out.put('\n');
  }
}

void write_frame(stream& out, value code, uint32_t offset) {
  value name = tuple_get(code, code_function_name);
  value file = tuple_get(code, code_source_name);
  int32_t line = line_of_offset(code, call_offset(offset));
  if (!line) {
    out.put_str("\tat ");
    put_name(out, name);
    out.put('\n');
    return;
  }
  if (name == file) {
    out.put_str("\tat\t");
  } else {
    out.put_str("\tat ");
    put_name(out, name);
    out.put('\t');
  }
  put_name(out, file);
  out.put('\t');
  put_line_number(out, line);
  out.put('\n');
}

// Calls f(code, offset) for every call frame with code, innermost first,
// until it answers false. A native entry made while script code ran (a
// property getter, a comparator called back by a native) saved that code
// and the place of the instruction that reached the native; without it the
// script that made the call would be missing from the trace. An entry made
// while no code ran saved none and is passed over.
template <class F>
void for_each_call_frame(VM& vm, F f) {
  for (value* frame = vm.fp; frame < vm.stack_end; frame = enclosing_frame(vm, frame)) {
    if (!is_call_frame(frame)) continue;
    auto* c = reinterpret_cast<call_frame*>(frame);
    if (!is_compiled_code(c->saved_code)) continue;
    if (!f(c->saved_code, c->saved_ip_offset)) return;
  }
}

// [line, name, file] into the outer array (on top of the stack) at index i.
void add_entry(VM& vm, int32_t i, value code, int64_t offset, bool file_always) {
  vm.push_checked(code);
  value entry = make_array(vm, 3);
  code = vm.pop();
  int32_t line = line_of_offset(code, offset);
  array_set(vm, entry, 0, int_value(line));
  array_set(vm, entry, 1, tuple_get(code, code_function_name));
  array_set(vm, entry, 2, line || file_always ? tuple_get(code, code_source_name) : undefined_value);
  array_set(vm, vm.sp[0], i, entry);
}

}  // namespace

int32_t line_of_offset(value code, int64_t offset) {
  if (!is_compiled_code(code)) return 0;
  value table = tuple_get(code, code_line_table);
  if (!is_bytes(table)) return 0;
  int32_t pairs = bytes_length(table) / 8;
  const uint8_t* p = bytes_data(table);
  for (int32_t i = pairs - 1; i >= 0; --i) {
    int64_t start = read_int32(p + 8 * i + 4);
    bool last = i == pairs - 1;
    if (start <= offset && (last || offset <= read_int32(p + 8 * (i + 1) + 4)))
      return read_int32(p + 8 * i);
  }
  return 0;
}

void write_stack_trace(VM& vm, stream& out) {
  if (is_compiled_code(vm.current_code)) write_running_code(vm, out);
  for_each_call_frame(vm, [&](value code, uint32_t offset) {
    write_frame(out, code, offset);
    return true;
  });
}

value stack_trace_array(VM& vm) {
  vm.push_checked(make_array(vm, max_trace_entries));
  int32_t n = 0;
  if (is_compiled_code(vm.current_code)) add_entry(vm, n++, vm.current_code, running_offset(vm), false);
  // Entries are made one frame at a time; the frames stay where they are
  // while the collector moves their values.
  for_each_call_frame(vm, [&](value code, uint32_t offset) {
    add_entry(vm, n++, code, call_offset(offset), true);
    return n < max_trace_entries;
  });
  array_resize(vm, vm.sp[0], n);
  return vm.pop();
}

}  // namespace nlv
