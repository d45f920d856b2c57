// A reader of compiled code for tests and debugging.
#include "compiler/disasm.h"

#include <vector>

#include "core/utf8.h"
#include "engine/bytes.h"
#include "engine/dispatch.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/opcodes.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/value.h"

namespace nlv {

namespace {

enum operand_kind { none, word, literal, byte1, byte2, frame };

struct op_info {
  const char* name;
  operand_kind kind;
};

op_info info_of(int opcode) {
  const opcode_info& info = info_of_opcode(uint8_t(opcode));
  if (!info.name) return {"?", none};
  switch (info.operands) {
    case nlv::operand_kind::byte: return {info.name, byte1};
    case nlv::operand_kind::byte2: return {info.name, byte2};
    case nlv::operand_kind::word:
    case nlv::operand_kind::addr: return {info.name, word};
    case nlv::operand_kind::lit: return {info.name, literal};
    case nlv::operand_kind::byte_lit: return {info.name, frame};
    default: return {info.name, none};
  }
}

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

void list_code(value code, std::string& out, std::vector<value>& nested, bool names_only) {
  value bytes = tuple_get(code, code_bytecode);
  const uint8_t* p = bytes_data(bytes);
  int32_t n = bytes_length(bytes);
  // Loaded code lists as it was compiled.
  bool fused = bytecode_is_fused(p);
  for (int32_t pos = 0; pos < n;) {
    int opcode = fused ? original_opcode(p[pos]) : p[pos];
    op_info info = info_of(opcode);
    if (names_only) {
      if (!out.empty()) out += ' ';
      out += info.name;
    } else {
      out += std::to_string(pos) + " " + info.name;
    }
    int size = info.kind == none ? 1 : info.kind == byte1 ? 2 : info.kind == frame ? 4 : 3;
    if (pos + size > n) {
      if (!names_only) out += " <truncated>\n";
      return;
    }
    if (!names_only) {
      auto w = [&](int at) { return p[at] | (p[at + 1] << 8); };
      auto operand = [&](const std::string& text) { out.append(" ").append(text); };
      switch (info.kind) {
        case none: break;
        case word: operand(std::to_string(w(pos + 1))); break;
        case byte1: operand(std::to_string(p[pos + 1])); break;
        case byte2: operand(std::to_string(p[pos + 1])), operand(std::to_string(p[pos + 2])); break;
        case frame: operand(std::to_string(p[pos + 1])), operand(std::to_string(w(pos + 2))); break;
        case literal: {
          int index = w(pos + 1);
          operand(std::to_string(index));
          if (index < tuple_count(code)) {
            value v = tuple_get(code, index);
            operand(literal_text(v));
            if (value_class_of(v) == &compiled_code_dispatch) nested.push_back(v);
          }
          break;
        }
      }
      out += "\n";
    }
    pos += size;
  }
}

}  // namespace

std::string disassemble(VM&, value code) {
  std::string out;
  std::vector<value> nested{code};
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
    return int32_t(uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24);
  };
  std::string out;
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
