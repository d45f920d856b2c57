// The opcode table: names and operand shapes of every byte value.
#include "engine/opcodes.h"

namespace nlv {

namespace {

struct opcode_table {
  opcode_info entries[256];

  constexpr opcode_table() : entries{} {
    for (auto& e : entries) e = opcode_info{nullptr, operand_kind::invalid};
#define QV_OPCODE_INFO(n, id, text, kind, ...) entries[n] = opcode_info{text, operand_kind::kind};
    QV_OPCODES(QV_OPCODE_INFO)
#undef QV_OPCODE_INFO
  }
};

constexpr opcode_table table;

}  // namespace

const opcode_info& info_of_opcode(uint8_t op) { return table.entries[op]; }

}  // namespace nlv
