// The one reader of the instruction format (engine/opcodes.h): operand reads
// by their meaning, the size of an instruction (SWITCH tables included), its
// jump targets, and the walk of a whole piece of code that anything running
// or rewriting untrusted bytecode checks first. The interpreter, the fuse
// pass, the disassembler and the test assembler all read code through it.
//
// The operand reads take the position of the opcode byte and do no bounds
// checks: they are for code the walk has accepted (or the compiler wrote).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/opcodes.h"

namespace nlv {

// A 16-bit operand (little-endian) at `p`.
inline uint32_t code_word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// The same read as one load where the machine is little-endian too, for
// the interpreter's reads that the compiler does not see as one load when
// put together from the bytes (reads before the running opcode). Only
// there: made the common read, it changed what the compiler inlines into
// the interpreter's loop.
inline uint32_t code_word_loaded(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  } else {
    return code_word(p);
  }
}

inline void put_code_word(uint8_t* p, uint32_t word) {
  p[0] = uint8_t(word);
  p[1] = uint8_t(word >> 8);
}

// The operand of a word, literal or jump instruction.
inline uint32_t word_operand(const uint8_t* at) { return code_word(at + 1); }
// Byte operand `i` of a byte, byte pair or FRAME instruction.
inline uint32_t byte_operand(const uint8_t* at, int i = 0) { return at[1 + i]; }
// The variable of EREF and ESET: how many environments out, and its place
// there (counted from 1).
inline uint32_t variable_level(const uint8_t* at) { return at[1]; }
inline uint32_t variable_index(const uint8_t* at) { return at[2]; }
// FRAME's literal, after its byte.
inline uint32_t frame_literal(const uint8_t* at) { return code_word(at + 2); }

// SWITCH: a count n, n pairs of a case literal and its target, then the
// target of no case.
inline uint32_t switch_count(const uint8_t* at) { return code_word(at + 1); }
inline uint32_t switch_case_literal(const uint8_t* at, uint32_t i) { return code_word(at + 3 + 4 * i); }
inline uint32_t switch_case_target(const uint8_t* at, uint32_t i) { return code_word(at + 5 + 4 * i); }
inline uint32_t switch_default(const uint8_t* at) { return code_word(at + 3 + 4 * switch_count(at)); }
constexpr int32_t switch_size(uint32_t count) { return 1 + 2 + 4 * int32_t(count) + 2; }

// The size of the instruction at `pos` of code `length` bytes long that
// runs as opcode `op` (the compiled opcode of a fused one), or 0 when `op`
// is no instruction or the instruction is cut off by the end of the code.
int32_t instruction_size(const uint8_t* code, int32_t length, int32_t pos, uint8_t op);
inline int32_t instruction_size(const uint8_t* code, int32_t length, int32_t pos) {
  return pos < length ? instruction_size(code, length, pos, code[pos]) : 0;
}

// The jump targets of a whole instruction of opcode `op` at `at`, in the
// order they are written.
void jump_targets(const uint8_t* at, uint8_t op, std::vector<int32_t>& out);

// Whether the code decodes cleanly: every byte belongs to an instruction of
// the instruction set inside the code, and every jump lands on the start of
// one (or on the end of the code). When it does, `starts` (if not null)
// holds the instruction starts in order.
bool walk_code(const uint8_t* code, int32_t length, std::vector<int32_t>* starts = nullptr);

}  // namespace nlv
