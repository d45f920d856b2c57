// The code buffer: instructions, forward-branch chains and line records.
#include <cassert>
#include <cstring>

#include "compiler/compiler.h"
#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/instruction.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

// Appends instructions to a buffer of fixed size and hands back their positions, counted from
// start_, so that callers can patch them later. A forward branch whose target is still unknown
// stores a link to the previous such branch in its own operand, and resolve() later walks those
// links to fill in the target. Line records are collected as code is written, dropped again when
// code is truncated, and packed into bytes by line_table().
NvCompilerCallback& NvCompilerCallback::default_instance() {
  static NvCompilerCallback instance;
  return instance;
}

compiler::compiler(VM* owner, size_t code_size, int32_t literal_capacity)
    : tokenizer(owner), callback(&NvCompilerCallback::default_instance()) {
  buffer_.reset(new uint8_t[code_size]);
  start_ = write_ = buffer_.get();
  end_ = start_ + code_size;
  literals_.pin(owner, make_array(*owner, literal_capacity));
  literal_indexes_.emplace_back();
}

compiler::~compiler() = default;

// Running out of memory gives nullptr, which the caller must check. A literal capacity below 16 is
// raised to 16.
compiler* create_compiler(VM* vm, size_t code_size, int32_t literal_capacity) {
  try {
    return new compiler(vm, code_size, literal_capacity < 16 ? 16 : literal_capacity);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void free_compiler(compiler* c) { delete c; }

// Keeps the allocated buffer and overwrites it from the beginning. One empty literal index is put
// back, as in the constructor.
void compiler::reset() {
  start_ = write_ = buffer_.get();
  literal_count_ = first_literal_ = 0;
  literal_indexes_.clear();
  literal_indexes_.emplace_back();
  breaks.clear();
  continues.clear();
  nest.clear();
  break_base = continue_base = nest_base = 0;
  open_scopes_ = 0;
  saved_functions_.clear();
  scope_chain = nullptr;
  frame_count = 0;
  line_records_on = true;
  data_mode = false;
  paren_list_mode = false;
  try_chain = nullptr;
  lines.clear();
  lines_base = 0;
  current_name.clear();
}

// Runs before the byte is stored, so the record holds the position of the line's first
// instruction. Clearing new_line limits it to one record until the flag is set again.
void compiler::record_line() {
  if (line_records_on && new_line && !data_mode) {
    new_line = false;
    lines.emplace_back(line, code_position());
  }
}

int32_t compiler::emit_byte(int byte) {
  if (write_ >= end_) vm->throw_error(error_too_much_code);
  record_line();
  int32_t at = code_position();
  *write_++ = uint8_t(byte);
  return at;
}

int32_t compiler::emit_word(int32_t word) {
  // Checks room for both bytes first, so half a word is never written.
  if (end_ - write_ < 2) vm->throw_error(error_too_much_code);
  int32_t at = code_position();
  put_code_word(write_, uint32_t(word));
  write_ += 2;
  return at;
}

int32_t compiler::emit_op(opcode op) {
  assert(info_of_opcode(op).operands == operand_kind::none);
  return emit_byte(op);
}

int32_t compiler::emit_op_byte(opcode op, int byte) {
  assert(info_of_opcode(op).operands == operand_kind::byte);
  int32_t at = emit_byte(op);
  emit_byte(byte);
  return at;
}

int32_t compiler::emit_op_bytes(opcode op, int first, int second) {
  assert(info_of_opcode(op).operands == operand_kind::byte2);
  int32_t at = emit_byte(op);
  emit_byte(first);
  emit_byte(second);
  return at;
}

int32_t compiler::emit_op_word(opcode op, int32_t word) {
  assert(operand_bytes(info_of_opcode(op).operands) == 2 && info_of_opcode(op).operands != operand_kind::byte2);
  int32_t at = emit_byte(op);
  emit_word(word);
  return at;
}

int32_t compiler::emit_frame(int count, int32_t literal) {
  int32_t at = emit_byte(op_FRAME);
  emit_byte(count);
  emit_word(literal);
  return at;
}

// Setting new_line makes the next byte record its line again. With records (3, 0), (4, 12) and (5,
// 20), truncating to 12 drops the last two. Records below lines_base are left alone.
void compiler::truncate_code(int32_t position) {
  write_ = start_ + position;
  while (lines.size() > lines_base && lines.back().second >= position) {
    lines.pop_back();
    new_line = true;
  }
}

// Both opcodes must take equally many operand bytes, or the code after them would be misread.
void compiler::patch_opcode(int32_t at, opcode op) {
  assert(operand_bytes(info_of_opcode(op).operands) == operand_bytes(info_of_opcode(start_[at]).operands));
  start_[at] = op;
}

void compiler::patch_operand_byte(int32_t at, int i, int byte) { start_[at + 1 + i] = uint8_t(byte); }

int compiler::checked_byte(int32_t n, const char* what) {
  if (n < 0 || n > 255) syntax_error(what);
  return n;
}

// Branch targets and chain links are 16-bit words: code that a branch must
// reach or leave from beyond them cannot be encoded.
void compiler::check_branch_position(int32_t position) {
  if (position > 0xFFFF) vm->throw_error(error_too_much_code);
}

// The chain is the position of the newest operand, and 0 ends it; no operand sits at 0 because its
// opcode comes first. Branches at 10 and 20 store 0 at 11 and 11 at 21, leaving the chain at 21.
void compiler::emit_branch(opcode op, int32_t& chain) {
  assert(info_of_opcode(op).operands == operand_kind::addr);
  emit_byte(op);
  check_branch_position(code_position());
  chain = emit_word(chain);
}

void compiler::emit_jump(opcode op, int32_t target) {
  assert(info_of_opcode(op).operands == operand_kind::addr);
  check_branch_position(target);
  emit_op_word(op, target);
}

// The link is read before the target overwrites it. Resolving chain 21 to 40 writes 40 at 21, then
// at 11, and stops at 0. An empty chain skips the range check, as nothing jumps there.
int32_t compiler::resolve(int32_t chain, int32_t target) {
  if (chain) check_branch_position(target);
  while (chain != 0) {
    uint8_t* w = start_ + chain;
    int32_t link = int32_t(code_word(w));
    put_code_word(w, uint32_t(target));
    chain = link;
  }
  return target;
}

value compiler::line_table() {
  size_t count = lines.size() - lines_base;
  if (count == 0) return undefined_value;
  if (count > size_t(INT32_MAX / 8)) vm->throw_error(error_too_much_code);
  value table = make_bytes(*vm, nullptr, int32_t(count * 8));
  uint8_t* p = bytes_data(table);
  for (size_t i = lines_base; i < lines.size(); ++i) {
    auto [ln, pos] = lines[i];
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(ln) >> (8 * i));
    for (int i = 0; i < 4; ++i) p[4 + i] = uint8_t(uint32_t(pos) >> (8 * i));
    p += 8;
  }
  return table;
}

}  // namespace nlv
