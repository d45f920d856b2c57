// The compiled-code check.
#include "engine/code_verifier.h"

#include <vector>

#include "engine/bytes.h"
#include "engine/dispatch.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/stored_format.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Bytes of one line record: the line, then the code position, 32 bits each.
constexpr int32_t line_record_bytes = 8;
// The cells a call's byte operand counts besides the arguments: the callee's
// `this` and its next-method cell.
constexpr uint32_t implicit_call_cells = 2;

bool is_name(value v) { return is_symbol(v); }

bool is_optional_name(value v) { return v == undefined_value || is_symbol(v); }

bool names_are_symbols(value names) {
  if (names == undefined_value) return true;
  if (!is_array(names)) return false;
  vector_object* v = live_vector(names);
  const value* cells = vector_cells(v);
  for (int32_t i = 0; i < v->size; ++i)
    if (!is_symbol(cells[i])) return false;
  return true;
}

bool line_table_fits(value table, int32_t code_length) {
  if (table == undefined_value) return true;
  if (!is_bytes(table) || bytes_length(table) % line_record_bytes != 0) return false;
  const uint8_t* p = bytes_data(table);
  for (int32_t at = 0; at < bytes_length(table); at += line_record_bytes) {
    uint32_t position = uint32_t(p[at + 4]) | uint32_t(p[at + 5]) << 8 | uint32_t(p[at + 6]) << 16 |
                        uint32_t(p[at + 7]) << 24;
    if (position > uint32_t(code_length)) return false;
  }
  return true;
}

// CLOSE's kinds, and the cells a property's code takes: `this`, the
// next-method cell and the value; an undefined-property handler also the
// key.
enum close_kind : uint32_t { close_function = 0, close_property = 1, close_undefined_handler = 2 };
constexpr uint8_t property_cells = 3;
constexpr uint8_t handler_cells = 4;

bool property_header_ok(value code, uint32_t kind) {
  value bytecode = tuple_get(code, code_bytecode);
  if (!is_bytes(bytecode) || bytes_length(bytecode) < 3) return false;
  const uint8_t* p = bytes_data(bytecode);
  return p[0] == op_AFRAME && p[1] == (kind == close_property ? property_cells : handler_cells) && p[2] == 0;
}

class code_check {
 public:
  explicit code_check(value code) : code_(code), count_(tuple_count(code)) {}

  bool run(int depth) {
    if (depth > stored_max_depth || count_ < code_first_literal) return false;
    value bytecode = tuple_get(code_, code_bytecode);
    if (!is_bytes(bytecode)) return false;
    const uint8_t* code = bytes_data(bytecode);
    int32_t length = bytes_length(bytecode);
    if (!shape_ok(length) || !header_ok(code, length)) return false;
    std::vector<int32_t> starts;
    if (!walk_code(code, length, &starts)) return false;
    std::vector<bool> is_target(size_t(length), false);
    std::vector<int32_t> targets;
    for (int32_t at : starts) jump_targets(code + at, code[at], targets);
    for (int32_t t : targets) {
      // A jump to the end would run off the code.
      if (t >= length) return false;
      is_target[size_t(t)] = true;
    }
    if (!ends_code(code[starts.back()])) return false;
    for (size_t i = 1; i < starts.size(); ++i)
      if (!instruction_ok(code, starts[i], starts[i - 1], is_target)) return false;
    for (int32_t k = code_first_literal; k < count_; ++k) {
      value literal = tuple_get(code_, k);
      if (is_compiled_code(literal) && !code_check(literal).run(depth + 1)) return false;
    }
    return true;
  }

 private:
  bool shape_ok(int32_t length) const {
    return line_table_fits(tuple_get(code_, code_line_table), length) &&
           is_optional_name(tuple_get(code_, code_source_name)) &&
           names_are_symbols(tuple_get(code_, code_parameter_names)) &&
           (is_optional_name(tuple_get(code_, code_function_name)) || is_string(tuple_get(code_, code_function_name)));
  }

  // AFRAME or AFRAMER with the two implicit cells among the required ones.
  static bool header_ok(const uint8_t* code, int32_t length) {
    return length >= 3 && (code[0] == op_AFRAME || code[0] == op_AFRAMER) && code[1] >= implicit_call_cells;
  }

  // The last instruction never falls through.
  static bool ends_code(uint8_t op) { return op == op_RETURN || op == op_BR || op == op_THROW; }

  bool literal_ok(uint32_t k) const { return k >= uint32_t(code_first_literal) && k < uint32_t(count_); }

  bool instruction_ok(const uint8_t* code, int32_t at, int32_t previous, const std::vector<bool>& is_target) const {
    const uint8_t* p = code + at;
    switch (p[0]) {
      case op_AFRAME:
      case op_AFRAMER:
        return false;
      case op_GREF:
      case op_GSET:
      case op_GSETC:
      case op_GSETNS:
      case op_GDEL:
      case op_GSETNEW:
        return literal_ok(word_operand(p)) && is_name(tuple_get(code_, int32_t(word_operand(p))));
      case op_LIT:
        return literal_ok(word_operand(p));
      case op_FRAME:
        return literal_ok(frame_literal(p));
      case op_SWITCH:
        for (uint32_t i = 0, n = switch_count(p); i < n; ++i)
          if (!literal_ok(switch_case_literal(p, i))) return false;
        return true;
      case op_EREF:
      case op_ESET:
        return variable_index(p) >= 1;
      case op_CALL:
      case op_SEND:
        return byte_operand(p) >= implicit_call_cells;
      case op_CLOSE: {
        // Made only from the code literal loaded right before it, and a
        // property only of code with a property's parameters.
        uint32_t kind = byte_operand(p);
        if (kind > close_undefined_handler || is_target[size_t(at)] || code[previous] != op_LIT) return false;
        uint32_t k = word_operand(code + previous);
        if (!literal_ok(k) || !is_compiled_code(tuple_get(code_, int32_t(k)))) return false;
        return kind == close_function || property_header_ok(tuple_get(code_, int32_t(k)), kind);
      }
      default:
        return true;
    }
  }

  value code_;
  int32_t count_;
};

}  // namespace

bool verify_compiled_code(value code) { return is_compiled_code(code) && code_check(code).run(0); }

void fuse_compiled_code(VM& vm, value* code) {
  // The code and the bytecode in hand stay on the stack while fusing may
  // collect.
  vm.check_stack(2);
  vm.push(*code);
  vm.push(tuple_get(vm.sp[0], code_bytecode));
  fuse_code_bytes(vm, &vm.sp[0], uint32_t(tuple_count(vm.sp[1])));
  object_at<bytes_object>(vm.sp[0])->reserved |= bytecode_guarded_mark;
  // Bytes shared with code of more literals come back as this code's own.
  tuple_set(vm.sp[1], code_bytecode, vm.sp[0]);
  vm.drop(1);
  for (int32_t k = code_first_literal; k < tuple_count(vm.sp[0]); ++k) {
    value literal = tuple_get(vm.sp[0], k);
    if (!is_compiled_code(literal)) continue;
    vm.push(literal);
    fuse_compiled_code(vm, &vm.sp[0]);
    vm.drop(1);
  }
  *code = vm.pop();
}

}  // namespace nlv
