// A small bytecode assembler for tests: instructions by name, one per line
// or separated by ';', with their operands in order.
//
//   start:              a label (jump targets are written @start)
//   LIT 5               literals: 5, -3, 2.5, "text", #name, true, false,
//                       null, undefined, nothing, %f (the code of the
//                       function registered as f)
//   EREF 0 3            bytes and words as numbers
//   .line 12            a line record at the current position
//   .byte 74            a raw byte (damaged code)
//
// Operands follow the opcode table: SWITCH takes n, then n pairs of
// literal and @label, then the default @label; FRAME takes n and a literal.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/value.h"

namespace qvtest {

class assembler {
 public:
  explicit assembler(std::string text = "");

  assembler& add(const std::string& text);
  // Nested code usable as the literal %name; it is named `name`.
  assembler& function(const std::string& name, const std::string& text);

  // The assembled bytes (labels resolved); fails the test on a bad line.
  std::vector<uint8_t> bytes() const;

  // A CompiledCode of the bytes, the literals and the line records, named
  // by `name` (a symbol; none when empty). May collect.
  nlv::value build(nlv::VM& vm, const std::string& name = "", const char16_t* source = u"test") const;

 private:
  struct literal {
    enum kind_t { immediate, text, code } kind;
    nlv::value v;
    std::u16string chars;
    std::string code_name;
  };
  struct assembled {
    std::vector<uint8_t> bytes;
    std::vector<literal> literals;
    std::vector<std::pair<int, int>> lines;  // line, offset
  };

  assembled assemble() const;
  int literal_operand(assembled& out, const std::string& token) const;

  std::string text_;
  std::map<std::string, std::shared_ptr<assembler>> functions_;
};

}  // namespace qvtest
