// A reader of compiled code for tests and debugging.
#include "compiler/disasm.h"

#include <vector>

#include "core/utf8.h"
#include "engine/bytes.h"
#include "engine/dispatch.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/opcodes.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/value.h"

namespace nlv {

namespace {

// Immediates are tested first because ints, floats and symbols need no class lookup; strings and
// code objects are told apart by comparing the dispatch table that value_class_of returns.
// Anything else, such as an array, lists as "<value>". The int 7 gives "7", the symbol foo gives
// "#foo".
std::string literal_text(value v) {
  if (is_int(v)) return std::to_string(int_of(v));
  if (is_float(v)) {
    char buf[64];
    format_float(buf, sizeof buf, float_of(v));
    return buf;
  }
  // Built by appending: GCC 12 warns falsely about "text" + std::string.
  std::string text;
  if (is_symbol(v)) return text.append("#").append(symbol_name_chars(v));
  if (value_class_of(v) == &string_dispatch)
    return text.append("\"").append(tool::utf8_string(string_chars(v), string_length(v)).c_str()).append("\"");
  if (value_class_of(v) == &compiled_code_dispatch) {
    value name = function_name_of_code(v);
    return text.append("<code ").append(is_symbol(name) ? symbol_name_chars(name) : "?").append(">");
  }
  return "<value>";
}

// A literal operand: its slot, then (when the code has it) its value.
void list_literal(value code, uint32_t index, std::string& out, std::vector<value>& nested) {
  // The operand is used as a tuple index as it stands: literals begin at slot 5, after the code's
  // own fields. An index past the tuple's end prints as a bare number instead of being read.
  out.append(" ").append(std::to_string(index));
  if (index < uint32_t(tuple_count(code))) {
    value v = tuple_get(code, int32_t(index));
    out.append(" ").append(literal_text(v));
    // Code found here is queued, not listed at once, so its text cannot break into the middle of
    // the current instruction list.
    if (value_class_of(v) == &compiled_code_dispatch) nested.push_back(v);
  }
}

// Reads the operands according to the shape the opcode table gives. A frame's literal (byte_lit)
// prints as a plain number, while lit operands and switch cases go through list_literal and may
// queue nested code.
void list_operands(value code, const uint8_t* at, operand_kind kind, std::string& out, std::vector<value>& nested) {
  auto number = [&](uint32_t n) { out.append(" ").append(std::to_string(n)); };
  switch (kind) {
    case operand_kind::byte: number(byte_operand(at)); break;
    case operand_kind::byte2: number(byte_operand(at, 0)), number(byte_operand(at, 1)); break;
    case operand_kind::word:
    case operand_kind::addr: number(word_operand(at)); break;
    case operand_kind::lit: list_literal(code, word_operand(at), out, nested); break;
    case operand_kind::byte_lit: number(byte_operand(at)), number(frame_literal(at)); break;
    case operand_kind::switch_table: {
      // The table's length is known only from its own count, so the cases are walked by index and
      // the default target is printed last.
      uint32_t n = switch_count(at);
      number(n);
      for (uint32_t i = 0; i < n; ++i) {
        out.append(" case");
        list_literal(code, switch_case_literal(at, i), out, nested);
        out.append(" ->");
        number(switch_case_target(at, i));
      }
      out.append(" default ->");
      number(switch_default(at));
      break;
    }
    default: break;
  }
}

// Walks the bytecode from position 0, each instruction's size giving the start of the next. With
// names_only set the operands are not looked at, so nothing is added to nested.
void list_code(value code, std::string& out, std::vector<value>& nested, bool names_only) {
  // Loaded code lists as it was compiled.
  std::vector<uint8_t> compiled = bytecode_as_compiled(tuple_get(code, code_bytecode));
  const uint8_t* p = compiled.data();
  int32_t n = int32_t(compiled.size());
  for (int32_t pos = 0; pos < n;) {
    uint8_t opcode = p[pos];
    const opcode_info& info = info_of_opcode(opcode);
    const char* name = info.name ? info.name : "?";
    if (names_only) {
      if (!out.empty()) out += ' ';
      out += name;
    } else {
      out += std::to_string(pos) + " " + name;
    }
    // A byte that is no instruction lists alone.
    int32_t size = info.name ? instruction_size(p, n, pos, opcode) : 1;
    // Size 0 means the instruction cannot be listed whole. The walk must stop here, since adding 0
    // to pos would loop forever; the name is already in the output by then.
    if (!size) {
      if (!names_only) out += " <truncated>\n";
      return;
    }
    if (!names_only) {
      list_operands(code, p + pos, info.operands, out, nested);
      out += "\n";
    }
    pos += size;
  }
}

}  // namespace

std::string disassemble(VM&, value code) {
  std::string out;
  // The list is a work queue that grows while it is walked. If A loads B and C, and B loads D, the
  // order is A, B, C, D. A code object loaded by two instructions is listed twice.
  std::vector<value> nested{code};
  // The loop goes by index and tests size() anew on each turn, because list_code appends to the
  // vector, which may move its elements.
  for (size_t i = 0; i < nested.size(); ++i) {
    if (i > 0) {
      value name = function_name_of_code(nested[i]);
      out += "== " + std::string(is_symbol(name) ? symbol_name_chars(name) : "?") + "\n";
    }
    list_code(nested[i], out, nested, false);
  }
  return out;
}

std::string line_table_text(value code) {
  value table = tuple_get(code, code_line_table);
  if (!is_bytes(table)) return "";
  const uint8_t* p = bytes_data(table);
  auto int32_at = [&](int32_t at) {
    // Little-endian, one byte at a time, so the table needs no alignment. Each byte is widened to
    // unsigned before the shift, as a promoted int could overflow at 24 bits.
    return int32_t(uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24);
  };
  std::string out;
  // A record is two 32-bit numbers, eight bytes in all. The bytes 3 0 0 0 10 0 0 0 print as
  // "3@10"; a tail shorter than eight bytes is left out.
  for (int32_t at = 0; at + 8 <= bytes_length(table); at += 8) {
    if (!out.empty()) out += ' ';
    out += std::to_string(int32_at(at)) + "@" + std::to_string(int32_at(at + 4));
  }
  return out;
}

std::string opcode_names(VM&, value code) {
  std::string out;
  std::vector<value> nested;
  list_code(code, out, nested, true);
  return out;
}

}  // namespace nlv
