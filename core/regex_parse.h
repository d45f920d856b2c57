#pragma once
// Compile state of one pattern: the lexer's position and the operator-
// precedence parser's stacks. It lives in the compile call.
#include "core/regex_program.h"

namespace tool::reimpl {

inline constexpr int stack_depth = 20;

class parse_state {
 public:
  parse_state(const char16_t* pattern, bool fold_case, program& prog)
      : pos_(pattern), fold_(fold_case), prog_(prog) {}

  // Reads the whole pattern into the program; throws ReError.
  void parse();

 private:
  struct operand_entry {
    int first;
    int last;
  };

  // Lexer (regex_lex.cpp).
  int lex();
  bool next_char(uint32_t& c);
  int build_class();
  uint32_t literal(uint32_t c) const;

  // Parser (regex_compile.cpp).
  void on_operator(int t);
  void on_operand(int t);
  void eval_until(int priority);
  int new_instruction(int kind, uint32_t operand = 0);
  void push_operand(int first, int last);
  operand_entry pop_operand(char16_t op);
  void push_operator(int t);
  int pop_operator();
  instruction& at(int i) { return prog_.code[size_t(i)]; }

  const char16_t* pos_;
  bool fold_;
  bool lex_done_ = false;
  program& prog_;

  uint32_t token_char_ = 0;   // of the last character token
  uint32_t token_index_ = 0;  // class or predicate of the last token

  operand_entry operands_[stack_depth];
  int operand_count_ = 0;
  int operators_[stack_depth];
  int operator_groups_[stack_depth];
  int operator_count_ = 0;
  int open_parens_ = 0;
  int group_count_ = 0;
  bool last_was_operand_ = false;
};

}  // namespace tool::reimpl
