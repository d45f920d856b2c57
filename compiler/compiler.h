#pragma once
// The one-pass script compiler: the parser reads tokens and emits bytecode at
// once, without a tree. One compiler per VM, used on the VM's thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/lvalue.h"
#include "compiler/tokenizer.h"
#include "engine/opcodes.h"
#include "engine/roots.h"
#include "engine/value.h"

namespace nlv {

struct scope;

// Told where named declarations start and end (outline views).
class NvCompilerCallback {
 public:
  virtual ~NvCompilerCallback() = default;
  // kind: the keyword's token code (type, class or namespace).
  virtual void on_class(int /*begin*/, const char* /*name*/, int /*kind*/, int /*line*/) {}
  // type: 0 function, 1 property, 2 undefined-property handler.
  virtual void on_function(int /*begin*/, const char* /*name*/, int /*type*/, int /*line*/) {}
  virtual void on_value(value, value, value) {}
  static NvCompilerCallback& default_instance();
};

// A compile-time scope: the names of one block or function, in declaration
// order; index = position + 1.
struct compile_scope {
  struct name {
    std::string text;
    bool constant;
  };
  std::vector<name> names;
  compile_scope* outer = nullptr;
};

// An open try statement, innermost first.
struct try_record {
  int32_t finally_chain = 0;
  bool in_protected = true;
  int32_t frame_count = 0;
  try_record* outer = nullptr;
};

// A construct that holds operand-stack cells or a handler which every jump
// out of it must release: a for-in loop (two cells) or a try statement.
struct nest_entry {
  bool is_try;
  int32_t frame_count;
  try_record* record;
};

struct break_entry {
  int32_t frame_count;
  int32_t chain;
  std::string label;
  size_t nest_depth;
  int32_t continue_index;  // -1 for a switch
};

struct continue_entry {
  int32_t frame_count;
  int32_t target;
  size_t nest_depth;
};

class compiler : public tokenizer {
 public:
  static constexpr int max_nested_loops = 20;
  // How deep the parser's recursive constructs (expressions, operands,
  // statements, declarations, decorators, data values) may nest: deep enough
  // for any written program, shallow enough that compiling fits in a 256 KB
  // native stack whatever the source.
  static constexpr int max_nesting = 128;

  compiler(VM* owner, size_t code_size, int32_t literal_capacity);
  ~compiler();
  compiler(const compiler&) = delete;
  compiler& operator=(const compiler&) = delete;

  void reset();
  // Drops the scopes, line records and nested states of a compilation.
  void abandon();

  // ---- code buffer ----
  // Instructions, each with all its operands in one call (the operand shapes
  // of engine/opcodes.h); each answers the instruction's position.
  int32_t emit_op(opcode op);
  int32_t emit_op_byte(opcode op, int byte);
  int32_t emit_op_bytes(opcode op, int first, int second);
  int32_t emit_op_word(opcode op, int32_t word);
  // FRAME with its variable count and its own literal.
  int32_t emit_frame(int count, int32_t literal);
  void emit_literal(int32_t index) { emit_op_word(op_LIT, index); }
  int32_t code_position() const { return int32_t(write_ - start_); }
  // Takes code back (folding); line records of the dropped code go too.
  void truncate_code(int32_t position);
  // A forward branch added to the chain.
  void emit_branch(opcode op, int32_t& chain);
  // A branch to a known position.
  void emit_jump(opcode op, int32_t target);
  void check_branch_position(int32_t position);
  int32_t resolve(int32_t chain, int32_t target);
  int32_t resolve_here(int32_t chain) { return resolve(chain, code_position()); }
  const uint8_t* code_start() const { return start_; }
  // Rewrite an instruction already emitted at `at` (function headers, frame
  // sizes): its opcode, or its byte operand `i`.
  void patch_opcode(int32_t at, opcode op);
  void patch_operand_byte(int32_t at, int i, int byte);
  // A byte operand: counts above 255 cannot be encoded.
  int checked_byte(int32_t n, const char* what);

  // ---- literals ----
  int32_t add_literal(value v, bool shared = true);
  int32_t symbol_literal(const char* name);
  int32_t string_literal(const char16_t* text, int32_t length);
  int32_t int_literal(int32_t i) { return add_literal(int_value(i)); }
  void emit_symbol(const char* name) { emit_literal(symbol_literal(name)); }
  void emit_string(const char16_t* text, int32_t length) { emit_literal(string_literal(text, length)); }
  void emit_int(int32_t i) { emit_literal(int_literal(i)); }
  value get_literal(int32_t index);
  void set_literal(int32_t index, value v);
  int32_t literal_count() const { return literal_count_ - first_literal_; }

  // ---- line table ----
  value line_table();

  // ---- scopes and frames ----
  void open_scope();
  void close_scope();
  void declare(compile_scope* s, const char* name, bool constant);
  struct local_ref {
    bool found = false;
    int level = 0, index = 0;
    bool constant = false;
  };
  local_ref lookup_local(const char* name) const;
  local_ref lookup_this(int skip) const;
  static int scope_size(const compile_scope* s) { return s ? int(s->names.size()) : 0; }
  // A block's frame: made on its first declaration.
  struct block_frame {
    compile_scope* scope = nullptr;
    int32_t position = 0;  // of its FRAME
  };
  void open_frame(block_frame& f);
  void close_frame(block_frame& f);
  void unframe(int n);
  void emit_local(opcode op, const local_ref& r);

  // ---- nested functions ----
  void begin_function();
  void end_function(const std::string& name, int type);
  // The CompiledCode of the current function's code and literals.
  value make_code(value name_symbol, value parameter_names);

  // ---- folding ----
  bool fold(int opcode, lvalue& left, const lvalue& right);

  // ---- descriptors ----
  void emit_load(lvalue& d);
  void emit_load_single(lvalue& d);
  void emit_prepare_store(lvalue& d);
  void emit_prepare_update(lvalue& d);
  void emit_store(lvalue& d);
  void emit_delete(lvalue& d);
  void require_lvalue(const lvalue& d);
  void add_list_element(lvalue& d);
  void emit_variable(lvalue& d, const char* name);

  // ---- expressions ----
  void parse_expression(lvalue& d, bool in_allowed);
  void parse_comma_expression(lvalue& d, bool in_allowed);
  void parse_value();
  void parse_statement_expression();
  void parse_rhs(lvalue& d);
  void parse_argument(lvalue& d);
  void parse_call_arguments();
  void parse_argument_list(opcode call_opcode);
  bool parse_selector();
  void parse_data_primary(lvalue& d);

  // ---- statements ----
  void parse_statement();
  void parse_block(const char* catch_name);
  void parse_module_statements();
  void parse_var_list(block_frame& f, lvalue* condition, int32_t* reentry);
  void parse_const_list(block_frame& f);
  void parse_namespace_var();
  void parse_namespace_const();
  void parse_include();

  // ---- functions, classes, decorators ----
  void compile_function(const std::string& full_name, int type);
  void parse_function_declaration(int type, bool bind);
  void parse_path_definition(const std::string& first, int type);
  void parse_lambda(int type);
  void parse_local_function(block_frame& f);
  void parse_property_body(const std::string& parameter);
  void parse_class_declaration(int kind, bool bind);
  int parse_decorated(std::string* bound_name);

  // ---- state ----
  VM* owner_vm() const { return vm; }
  bool data_mode = false;
  bool paren_list_mode = false;
  bool line_records_on = true;
  NvCompilerCallback* callback;
  std::string current_name;
  int32_t frame_count = 0;
  compile_scope* scope_chain = nullptr;
  try_record* try_chain = nullptr;
  std::vector<break_entry> breaks;
  std::vector<continue_entry> continues;
  size_t break_base = 0, continue_base = 0;
  std::vector<nest_entry> nest;
  size_t nest_base = 0;
  // The line records of every function being compiled, innermost last: the
  // current function's from lines_base on. One vector for them all keeps
  // its room from function to function.
  std::vector<std::pair<int32_t, int32_t>> lines;
  size_t lines_base = 0;
  // The parser's recursive constructs open now (nesting_guard).
  int nesting = 0;

 private:
  // Looks strings up by their text without making a key of it.
  struct text_hash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
  };
  struct literal_index {
    std::unordered_map<uint64_t, int32_t> immediates;
    std::unordered_map<std::u16string, int32_t, text_hash, std::equal_to<>> strings;
  };
  struct saved_function {
    int32_t frame_count;
    int32_t start;
    int32_t first_literal;
    size_t break_base, continue_base, nest_base;
    size_t lines_base;
    try_record* try_chain;
  };

  int32_t emit_byte(int byte);
  int32_t emit_word(int32_t word);
  value literal_array() { return literals_.get(); }
  void grow_literals();
  void record_line();

  // expressions (parse_expr*.cpp)
  void parse_assignment(lvalue& d, bool in_allowed);
  void parse_conditional(lvalue& d, bool in_allowed);
  void parse_logical(lvalue& d, bool in_allowed, int level);
  void parse_binary(lvalue& d, bool in_allowed, int level);
  void parse_string_ops(lvalue& d, bool in_allowed);
  void parse_unary(lvalue& d, bool in_allowed);
  void parse_postfix(lvalue& d, bool in_allowed);
  void parse_primary(lvalue& d, bool in_allowed);
  void parse_paren(lvalue& d);
  void settle_list_element(lvalue& d, int elements, bool& values);
  void parse_array_literal();
  void parse_object_literal();
  void parse_regexp_literal(bool starts_with_equal);
  void parse_backslash_literal();
  void parse_new();
  void parse_super();
  void parse_this(lvalue& d);
  void parse_strings();
  void parse_function_call(lvalue& callee, bool stringizer);
  void parse_stringizer_arguments(opcode call_opcode);
  bool is_stringizer_name(const lvalue& d) const;
  void parse_identifier_primary(lvalue& d);

  // statements (parse_stmt*.cpp)
  void parse_block_body(const char* catch_name, const std::string* property_parameter);
  void parse_accessor(int keyword, const std::string& parameter);
  void parse_declarator(int t, lvalue& d, const std::function<void(lvalue&, const char*)>& target);
  void parse_output();
  void parse_if();
  void parse_while();
  void parse_do();
  void parse_for();
  void parse_for_in(lvalue& var, const std::string& label, block_frame& f);
  void parse_switch();
  void parse_break(bool is_continue);
  void parse_return();
  void parse_throw();
  void parse_try();
  void parse_assert();
  void parse_delete();
  void parse_debug();
  void parse_condition(block_frame* f, lvalue& d, int32_t* start);
  std::string parse_label();
  void consume_semicolon();
  void sub_statement();
  void push_loop(const std::string& label, int32_t chain, int32_t continue_target);
  int32_t pop_loop();
  int token_after_statement();
  void leave_to(int32_t target_frames, size_t nest_depth);
  void check_nested_loops();

  // functions and classes (parse_func.cpp, parse_class.cpp)
  void parse_superclass();
  void parse_member_chain(lvalue& d);
  void parse_class_body();
  int parse_decorator_parameter(std::string* bound_name);

  std::unique_ptr<uint8_t[]> buffer_;
  uint8_t* start_;
  uint8_t* write_;
  uint8_t* end_;
  pinned literals_;
  int32_t literal_count_ = 0;
  int32_t first_literal_ = 0;
  std::vector<literal_index> literal_indexes_;
  // The scopes, the open ones first (open_scopes_ of them); a closed scope
  // is kept with the room of its names for the next one opened.
  std::vector<std::unique_ptr<compile_scope>> scope_store_;
  size_t open_scopes_ = 0;
  std::vector<saved_function> saved_functions_;
};

// A name and its full dotted form while a declaration is compiled; the
// enclosing name is restored at the end. The full name grows in place and
// is cut back, so nested declarations never copy their enclosing names.
class name_record {
 public:
  name_record(compiler& c, const char* short_name);
  ~name_record() { c_.current_name.resize(saved_length_); }
  const std::string& full() const { return c_.current_name; }

 private:
  compiler& c_;
  size_t saved_length_;
};

// Counts one recursive construct of the parser while it is parsed; one more
// than compiler::max_nesting is a syntax error.
class nesting_guard {
 public:
  explicit nesting_guard(compiler& c) : c_(c) {
    if (++c.nesting > compiler::max_nesting) {
      --c.nesting;
      c.syntax_error("Nesting too deep");
    }
  }
  ~nesting_guard() { --c_.nesting; }
  nesting_guard(const nesting_guard&) = delete;
  nesting_guard& operator=(const nesting_guard&) = delete;

 private:
  compiler& c_;
};

// Null when the code buffer cannot be had.
compiler* create_compiler(VM* vm, size_t code_size, int32_t literal_capacity);
void free_compiler(compiler* c);

}  // namespace nlv
