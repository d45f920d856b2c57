// Instruction sizes, jump targets and the walk of whole code.
#include "engine/instruction.h"

#include <cstddef>

namespace nlv {

int32_t instruction_size(const uint8_t* code, int32_t length, int32_t pos, uint8_t op) {
  if (pos < 0 || pos >= length) return 0;
  const opcode_info& info = info_of_opcode(op);
  if (!info.name) return 0;
  int32_t size = 1 + operand_bytes(info.operands);
  if (info.operands == operand_kind::switch_table) {
    // The opcode and its 16-bit count must lie inside the code before the count is read. A count
    // of 2 then gives 1 + 2 + 8 + 2 = 13 bytes.
    if (length - pos < 3) return 0;
    size = switch_size(switch_count(code + pos));
  }
  // Compared with the bytes left, so no sum of position and size can overflow.
  return size <= length - pos ? size : 0;
}

void jump_targets(const uint8_t* at, uint8_t op, std::vector<int32_t>& out) {
  switch (info_of_opcode(op).operands) {
    case operand_kind::addr:
      out.push_back(int32_t(word_operand(at)));
      break;
    case operand_kind::switch_table:
      for (uint32_t i = 0, n = switch_count(at); i < n; ++i) out.push_back(int32_t(switch_case_target(at, i)));
      out.push_back(int32_t(switch_default(at)));
      break;
    default:
      break;
  }
}

bool walk_code(const uint8_t* code, int32_t length, std::vector<int32_t>* starts) {
  if (starts) starts->clear();
  // Null code is accepted when the length is 0: empty code is valid.
  if (length < 0 || (!code && length > 0)) return false;
  // Whether each position (the end included) starts an instruction.
  std::vector<bool> start(size_t(length) + 1, false);
  // Targets are gathered and tested after the walk, as a forward jump's target is not decoded yet
  // when the jump is met.
  std::vector<int32_t> targets;
  for (int32_t pos = 0; pos < length;) {
    int32_t size = instruction_size(code, length, pos);
    if (!size) return false;
    start[size_t(pos)] = true;
    if (starts) starts->push_back(pos);
    jump_targets(code + pos, code[pos], targets);
    pos += size;
  }
  start[size_t(length)] = true;
  // Targets come from 16-bit words, so none is negative, and the length test keeps the index in
  // range: with length 10, target 10 passes and 11 fails.
  for (int32_t t : targets)
    if (t > length || !start[size_t(t)]) return false;
  return true;
}

}  // namespace nlv
