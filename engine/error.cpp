// Raising script errors: the Error object, the stack-overflow special case
// and the raisers with fixed arguments.
#include "engine/error.h"

#include <new>

#include "engine/objects.h"
#include "engine/record.h"
#include "engine/stream.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/struct.h"
#include "engine/symbol.h"

namespace nlv {

namespace {

// Error objects hold name, message, stack trace and code.
constexpr int32_t error_fields = 4;

// Errors raised while an error's own text or object is being built.
thread_local int building_errors = 0;
constexpr int max_building_depth = 4;

[[noreturn]] void throw_without_object(VM& vm, int code) {
  vm.registers[0] = null_value;
  throw error_event(code);
}

size_t error_size(value) { return structure_footprint(error_fields); }

void error_scan(VM& vm, value e) { scan_fields(vm, e, error_fields); }

bool error_print(VM& vm, value e, stream& out, uint8_t) {
  protect1 keep(vm, &e);
  return out.put_value(vm, structure_field(e, 0)) && out.put_str(": ") &&
         out.put_value(vm, structure_field(e, 1)) && out.put('\n') &&
         out.put_value(vm, structure_field(e, 2)) && out.put('\n');
}

}  // namespace

void raise_error(VM& vm, int code, std::span<const error_arg> args) {
  if (code == error_stack_overflow) {
    if (vm.error) vm.error->put_str("Stack overflow!\n");
    throw_without_object(vm, code);
  }
  // Running out of memory while describing an error must not recurse.
  if (building_errors > 0 && (code == error_no_memory || building_errors >= max_building_depth))
    throw_without_object(vm, code);
  ++building_errors;
  bool no_room = false;
  try {
    value message = make_string_from_tool(vm, error_message_text(vm, code, args));
    vm.registers[0] = vm.make_error(code, message);
  } catch (const std::bad_alloc&) {
    no_room = true;  // the error's text could not be had: raised below as out of memory
  } catch (const error_event& e) {
    // The heap ran out while making the error: raised below as out of
    // memory, with its object, rather than as an error without one.
    if (e.code != error_no_memory) {
      --building_errors;
      throw;
    }
    no_room = true;
  } catch (...) {
    --building_errors;
    throw;
  }
  --building_errors;
  if (no_room && code == error_no_memory) throw_without_object(vm, code);
  if (no_room) vm.throw_out_of_memory();
  throw error_event(code);
}

value VM::make_error(int code, value message) {
  check_stack(1);
  push(message);
  string_stream trace;
  write_stack_trace(*this, trace);
  value trace_text = make_string_from_tool(*this, trace.text());
  value fields[error_fields] = {symbol_value_of("Error"), pop(), trace_text, int_value(code)};
  return make_structure_from(*this, &error_dispatch, error_fields, fields);
}

void VM::throw_out_of_memory() { throw_error(error_no_memory); }

void VM::throw_stack_overflow() { throw_error(error_stack_overflow); }

void VM::throw_too_many_args(value callee) { throw_error(error_too_many_args, callee); }

void VM::throw_wrong_arg_count(value callee) { throw_error(error_wrong_arg_count, callee); }

void VM::throw_wrong_type(value v) { throw_error(error_wrong_type, v); }

void VM::throw_wrong_type_expected(value v, const char* expected) {
  throw_error(error_wrong_type_expected, v, expected);
}

void VM::throw_bad_opcode(int opcode) { throw_error(error_bad_opcode, int32_t(opcode)); }

void VM::throw_bad_value(value v) { throw_error(error_bad_value, v); }

void VM::throw_already_defined(value name) {
  tool::wstring text = text_of(name);
  if (!is_string(name) && !is_symbol(name)) {
    string_stream printed;
    print_value(*this, name, printed);
    text = printed.text();
  }
  throw_error(error_already_defined, text.utf8());
}

constinit const dispatch error_dispatch = [] {
  dispatch d = record_with_defaults("Error", &structure_dispatch, error_size, error_scan);
  d.get_property = get_property_through_class<&vm_state::error_class>;
  d.set_property = set_property_through_class<&vm_state::error_class>;
  d.print = error_print;
  // `new Error(m)`: the constructor of the Error class replaces this
  // instance with the Error it makes.
  d.new_instance = [](VM& vm, value) { return vm.make_error(0, undefined_value); };
  d.data_size = error_fields;
  return d;
}();

}  // namespace nlv
