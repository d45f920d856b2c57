// The load-time pass that marks fusible runs of instructions.
#include "engine/fuse.h"

#include <cstddef>
#include <vector>

#include "engine/bytes.h"
#include "engine/opcodes.h"

namespace nlv {

namespace {

constexpr uint8_t fused_operations[] = {
#define QV_FUSED_OP(op) op_##op,
    QV_FUSED_OPERATIONS(QV_FUSED_OP)
#undef QV_FUSED_OP
};
constexpr int fused_operation_count = int(sizeof fused_operations);

struct original_table {
  uint8_t of[256];
  constexpr original_table() : of{} {
    for (int i = 0; i < 256; ++i) of[i] = uint8_t(i);
    of[fop_VINC] = of[fop_VDEC] = of[fop_VPOSTINC] = of[fop_VPOSTDEC] = op_EREF;
    of[fop_ESET_BR] = op_ESET;
    for (int k = 0; k < fused_operation_count; ++k) {
      of[fop_PK_ADD + k] = of[fop_PV_ADD + k] = op_PUSH;
      of[fop_VK_ADD + k] = of[fop_VV_ADD + k] = op_EREF;
    }
  }
};

constexpr original_table originals;

// The position of `op` among the fused operations, or -1.
int operation_index(uint8_t op) {
  for (int k = 0; k < fused_operation_count; ++k)
    if (fused_operations[k] == op) return k;
  return -1;
}

uint16_t word_at(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The size of the instruction at `pos`, or 0 when it is no instruction or is
// cut off by the end of the code.
int32_t instruction_size(const uint8_t* code, int32_t pos, int32_t length) {
  const opcode_info& info = info_of_opcode(code[pos]);
  if (!info.name) return 0;
  int32_t size = 1 + operand_bytes(info.operands);
  if (info.operands == operand_kind::switch_table) {
    if (pos + 3 > length) return 0;
    size = 1 + 2 + 4 * int32_t(word_at(code + pos + 1)) + 2;
  }
  return pos + size <= length ? size : 0;
}

// The jump targets written in the instruction at `pos`.
void targets_of(const uint8_t* code, int32_t pos, std::vector<int32_t>& out) {
  const uint8_t* p = code + pos;
  const opcode_info& info = info_of_opcode(p[0]);
  if (info.operands == operand_kind::addr) {
    out.push_back(word_at(p + 1));
  } else if (info.operands == operand_kind::switch_table) {
    int32_t n = word_at(p + 1);
    for (int32_t i = 0; i < n; ++i) out.push_back(word_at(p + 3 + 4 * i + 2));
    out.push_back(word_at(p + 3 + 4 * n));
  }
}

// Instruction starts (with the end of the code as one more), or nothing
// when the code does not decode cleanly.
std::vector<int32_t> decode(const uint8_t* code, int32_t length) {
  std::vector<int32_t> starts;
  std::vector<bool> is_start(size_t(length) + 1, false);
  std::vector<int32_t> targets;
  for (int32_t pos = 0; pos < length;) {
    int32_t size = instruction_size(code, pos, length);
    if (!size) return {};
    starts.push_back(pos);
    is_start[size_t(pos)] = true;
    targets_of(code, pos, targets);
    pos += size;
  }
  starts.push_back(length);
  is_start[size_t(length)] = true;
  for (int32_t t : targets)
    if (t > length || !is_start[size_t(t)]) return {};
  return starts;
}

// The fused opcode for the run that starts with instruction `at` of
// `starts`, or 0.
uint8_t fused_for(const uint8_t* code, const std::vector<int32_t>& starts, size_t at) {
  auto op = [&](size_t i) { return i + 1 < starts.size() ? code[starts[i]] : uint8_t(0); };
  auto same_variable = [&](size_t a, size_t b) {
    return code[starts[a] + 1] == code[starts[b] + 1] && code[starts[a] + 2] == code[starts[b] + 2];
  };
  auto loads_operand = [&](size_t i) { return op(i) == op_LIT || op(i) == op_EREF; };
  switch (op(at)) {
    case op_PUSH: {
      int k = loads_operand(at + 1) ? operation_index(op(at + 2)) : -1;
      if (k < 0) return 0;
      return uint8_t((op(at + 1) == op_LIT ? fop_PK_ADD : fop_PV_ADD) + k);
    }
    case op_EREF: {
      uint8_t step = op(at + 1);
      if ((step == op_INC || step == op_DEC) && op(at + 2) == op_ESET && same_variable(at, at + 2)) {
        uint8_t undo = step == op_INC ? op_DEC : op_INC;
        if (op(at + 3) == undo) return step == op_INC ? fop_VPOSTINC : fop_VPOSTDEC;
        return step == op_INC ? fop_VINC : fop_VDEC;
      }
      int k = step == op_PUSH && loads_operand(at + 2) ? operation_index(op(at + 3)) : -1;
      if (k < 0) return 0;
      return uint8_t((op(at + 2) == op_LIT ? fop_VK_ADD : fop_VV_ADD) + k);
    }
    case op_ESET:
      return op(at + 1) == op_BR ? uint8_t(fop_ESET_BR) : uint8_t(0);
    default:
      return 0;
  }
}

}  // namespace

uint8_t original_opcode(uint8_t op) { return originals.of[op]; }

bool fuse_bytecode(uint8_t* code, int32_t length) {
  if (!code || length <= 0) return false;
  std::vector<int32_t> starts = decode(code, length);
  if (starts.empty()) return false;
  // Forwards: a run is matched before any of the instructions after its head
  // are replaced, so on the opcodes it was compiled with. The last start is
  // the end of the code.
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    uint8_t fused = fused_for(code, starts, i);
    if (fused) code[starts[i]] = fused;
  }
  return true;
}

void fuse_code_bytes(value bytes) {
  if (is_bytes(bytes) && fuse_bytecode(bytes_data(bytes), bytes_length(bytes)))
    object_at<bytes_object>(bytes)->reserved = 1;
}

}  // namespace nlv
