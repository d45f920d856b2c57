#include "tests/engine/asm.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/bytes.h"
#include "engine/function.h"
#include "engine/instruction.h"
#include "engine/objects.h"
#include "engine/opcodes.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace qvtest {

namespace {

// Quotes and backslashes stay in the token, so the leading quote later marks a text literal and
// unquote can decode it. Separators inside quotes are ordinary characters. Blank lines give empty
// statements, which assemble skips.
std::vector<std::vector<std::string>> statements(const std::string& text) {
  std::vector<std::vector<std::string>> out(1);
  std::string token;
  bool quoted = false;
  auto end_token = [&] {
    if (!token.empty()) out.back().push_back(token);
    token.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      token += c;
      // The escaped character is taken together with its backslash, so \" does not end the string.
      if (c == '\\' && i + 1 < text.size()) token += text[++i];
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      token += c;
      quoted = true;
    } else if (c == ';' || c == '\n') {
      end_token();
      out.emplace_back();
    } else if (c == ' ' || c == '\t' || c == ',') {
      end_token();
    } else {
      token += c;
    }
  }
  end_token();
  return out;
}

std::u16string unquote(const std::string& token) {
  std::u16string out;
  for (size_t i = 1; i + 1 < token.size(); ++i) {
    char c = token[i];
    // The bound keeps the closing quote from being taken as an escaped character. Apart from n and
    // t, an escaped character stands for itself. Each byte becomes one char16_t, so text beyond
    // ASCII is not decoded as UTF-8.
    if (c == '\\' && i + 2 < token.size()) {
      c = token[++i];
      if (c == 'n') c = '\n';
      if (c == 't') c = '\t';
    }
    out += char16_t(static_cast<unsigned char>(c));
  }
  return out;
}

void put_word(std::vector<uint8_t>& bytes, int w) {
  bytes.resize(bytes.size() + 2);
  nlv::put_code_word(bytes.data() + bytes.size() - 2, uint32_t(w));
}

int opcode_by_name(const std::string& name) {
  for (int i = 0; i < 256; ++i) {
    const char* n = nlv::info_of_opcode(uint8_t(i)).name;
    if (n && name == n) return i;
  }
  if (name == "INCLUDE LIBRARY") return nlv::op_INCLUDE_LIBRARY;
  return -1;
}

}  // namespace

assembler::assembler(std::string text) : text_(std::move(text)) {}

assembler& assembler::add(const std::string& text) {
  // The newline ends the last statement of the earlier text, so the two pieces cannot run
  // together.
  text_ += "\n" + text;
  return *this;
}

assembler& assembler::function(const std::string& name, const std::string& text) {
  // Registering a name again replaces its code. The nested assembler has its own empty function
  // table, so a %name in its text is not looked up here.
  functions_[name] = std::make_shared<assembler>(text);
  return *this;
}

// Appends a literal and returns its index in the code tuple: the first gets code_first_literal,
// the second one more. Equal literals are not merged. Text and code literals keep only their
// source here, since their objects need a VM and are made in build.
int assembler::literal_operand(assembled& out, const std::string& t) const {
  literal lit{literal::immediate, nlv::undefined_value, {}, {}};
  if (t[0] == '"') {
    lit.kind = literal::text;
    lit.chars = unquote(t);
  } else if (t[0] == '#') {
    lit.v = nlv::symbol_value_of(t.c_str() + 1);
  } else if (t[0] == '%') {
    lit.kind = literal::code;
    lit.code_name = t.substr(1);
    EXPECT_TRUE(functions_.count(lit.code_name)) << "no function " << lit.code_name;
  } else if (t == "true") {
    lit.v = nlv::true_value;
  } else if (t == "false") {
    lit.v = nlv::false_value;
  } else if (t == "null") {
    lit.v = nlv::null_value;
  } else if (t == "undefined") {
    lit.v = nlv::undefined_value;
  } else if (t == "nothing") {
    // Hex is ruled out first because its digits may include E: 0x1E is the integer 30, while 1e3
    // is a float.
    lit.v = nlv::nothing_value;
  } else if (t.rfind("0x", 0) != 0 && t.find_first_of(".eEn") != std::string::npos) {
    lit.v = nlv::float_value(std::strtod(t.c_str(), nullptr));
  } else {
    lit.v = nlv::int_value(int32_t(std::strtoll(t.c_str(), nullptr, 0)));
  }
  out.literals.push_back(lit);
  return nlv::code_first_literal + int(out.literals.size()) - 1;
}

assembler::assembled assembler::assemble() const {
  assembled out;
  std::map<std::string, int> labels;
  std::vector<std::pair<size_t, std::string>> fixups;
  for (auto& st : statements(text_)) {
    size_t k = 0;
    // Several labels may precede one instruction or stand alone on a line. Each records the offset
    // of the next byte emitted; a repeated label keeps its last offset.
    while (k < st.size() && st[k].back() == ':') {
      labels[st[k].substr(0, st[k].size() - 1)] = int(out.bytes.size());
      ++k;
    }
    if (k == st.size()) continue;
    const std::string& name = st[k++];
    auto next = [&]() -> std::string {
      EXPECT_LT(k, st.size()) << "missing operand of " << name;
      return k < st.size() ? st[k++] : "0";
    };
    auto number = [&] { return int(std::strtol(next().c_str(), nullptr, 0)); };
    auto address = [&] {
      std::string t = next();
      if (t[0] == '@') {
        // A label may be defined further on, so a zero word holds the place. The fixup stores an
        // offset, not a pointer, because the byte vector may reallocate as it grows.
        fixups.emplace_back(out.bytes.size(), t.substr(1));
        put_word(out.bytes, 0);
      } else {
        put_word(out.bytes, int(std::strtol(t.c_str(), nullptr, 0)));
      }
    };
    if (name == ".line") {
      out.lines.emplace_back(number(), int(out.bytes.size()));
      continue;
    }
    if (name == ".byte") {
      out.bytes.push_back(uint8_t(number()));
      continue;
    }
    int op = opcode_by_name(name);
    EXPECT_GE(op, 0) << "unknown instruction " << name;
    if (op < 0) continue;
    out.bytes.push_back(uint8_t(op));
    switch (nlv::info_of_opcode(uint8_t(op)).operands) {
      case nlv::operand_kind::byte: out.bytes.push_back(uint8_t(number())); break;
      case nlv::operand_kind::byte2:
        out.bytes.push_back(uint8_t(number()));
        out.bytes.push_back(uint8_t(number()));
        break;
      case nlv::operand_kind::word: put_word(out.bytes, number()); break;
      case nlv::operand_kind::lit: put_word(out.bytes, literal_operand(out, next())); break;
      case nlv::operand_kind::addr: address(); break;
      case nlv::operand_kind::byte_lit:
        out.bytes.push_back(uint8_t(number()));
        put_word(out.bytes, literal_operand(out, next()));
        break;
      // With n = 2 the instruction takes 13 bytes: one for the opcode, two for the count, four for
      // each pair and two for the default address.
      case nlv::operand_kind::switch_table: {
        int n = number();
        put_word(out.bytes, n);
        for (int i = 0; i < n; ++i) {
          put_word(out.bytes, literal_operand(out, next()));
          address();
        }
        address();
        break;
      }
      default: break;
    }
    EXPECT_EQ(k, st.size()) << "extra operands after " << name;
  }
  // Targets are offsets from the start of the code, not distances from the jump. An unknown label
  // fails the expectation and then resolves to 0.
  for (auto& [pos, label] : fixups) {
    EXPECT_TRUE(labels.count(label)) << "no label " << label;
    int target = labels[label];
    nlv::put_code_word(out.bytes.data() + pos, uint32_t(target));
  }
  return out;
}

std::vector<uint8_t> assembler::bytes() const { return assemble().bytes; }

nlv::value assembler::build(nlv::VM& vm, const std::string& name, const char16_t* source) const {
  assembled a = assemble();
  // The bytes, and then the line table, sit on the VM stack so that a collection during the next
  // allocations keeps them and updates their cells.
  vm.push_checked(nlv::make_bytes(vm, a.bytes.data(), int32_t(a.bytes.size())));
  nlv::value lines = nlv::undefined_value;
  if (!a.lines.empty()) {
    std::vector<uint8_t> table;
    for (auto [line, offset] : a.lines) {
      for (int v : {line, offset})
        for (int i = 0; i < 4; ++i) table.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    lines = nlv::make_bytes(vm, table.data(), int32_t(table.size()));
  }
  vm.push_checked(lines);
  nlv::value code = nlv::make_compiled_code(
      vm, nlv::code_first_literal + int32_t(a.literals.size()), vm.stack_cell(1),
      vm.stack_cell(0), nlv::undefined_value, source);
  vm.drop(2);
  vm.push_checked(code);
  if (!name.empty())
    nlv::tuple_items(nlv::object_at<nlv::tuple_object>(code))[nlv::code_function_name] =
        nlv::symbol_value_of(name.c_str());
  // The code object stays on top of the stack and is read from there again after each literal is
  // made, because that allocation may move it. A nested build pops what it pushed, so the top is
  // this code again.
  for (size_t i = 0; i < a.literals.size(); ++i) {
    const literal& lit = a.literals[i];
    nlv::value v = lit.v;
    if (lit.kind == literal::text)
      v = nlv::make_string(vm, lit.chars.data(), int32_t(lit.chars.size()));
    else if (lit.kind == literal::code)
      v = functions_.at(lit.code_name)->build(vm, lit.code_name, source);
    nlv::tuple_items(nlv::object_at<nlv::tuple_object>(vm.stack_top()))[nlv::code_first_literal + i] = v;
  }
  // The result is off the stack now; a caller that allocates further must root it.
  return vm.pop();
}

}  // namespace qvtest
