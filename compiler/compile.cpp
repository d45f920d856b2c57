// The compile entry points and the finishing step they share.
#include "compiler/compile.h"

#include "compiler/compiler.h"
#include "engine/opcodes.h"
#include "core/utf8.h"
#include "engine/builtin_classes.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/vm.h"

namespace nlv {

namespace {

compiler& compiler_of(scope& s) { return *s.vm->compiler_ptr; }

// Whatever a compilation leaves is dropped, also when it fails.
struct cleanup {
  compiler& c;
  ~cleanup() { c.abandon(); }
};

// Every error that ends a compilation names the place it was raised at.
void add_place(scope& s, const error_event& e) { compiler_of(s).place_error(e.code); }

value finish(compiler& c, scope& s, bool module) {
  VM& vm = *s.vm;
  pinned code(&vm, c.make_code(undefined_value, undefined_value));
  value ns = module ? s.ns : vm.current_namespace();
  return make_function(vm, code.get(), undefined_value, s.ns, ns);
}

// True when the input holds a token; the token is left to be read.
bool has_token(compiler& c) {
  int t = c.next_token();
  c.push_back_token(t);
  return t != tok_eof;
}

void emit_header(compiler& c, int optional) {
  c.emit_op_bytes(op_AFRAME, 2, optional);
}

// Template text before the first "<%" is read as the text after a "%>".
void start_template(compiler& c) {
  tool::array<char16_t> text;
  text.push_or_throw(u'%');
  text.push_or_throw(u'>');
  for (int i = c.read_pos; i < c.line_buffer.size(); ++i) text.push_or_throw(c.line_buffer[i]);
  c.line_buffer = std::move(text);
  c.read_pos = 0;
  int t = c.next_token();
  if (c.wide_length() > 0) c.push_back_token(t);
}

}  // namespace

void compiler::abandon() {
  open_scopes_ = 0;
  scope_chain = nullptr;
  saved_functions_.clear();
  lines.clear();
  lines_base = 0;
  try_chain = nullptr;
  nest.clear();
}

value compile_module(scope& s, bool template_mode, int32_t first_line) try {
  compiler& c = compiler_of(s);
  cleanup done{c};
  c.reset();
  if (first_line) c.line = first_line;
  if (template_mode) start_template(c);
  if (!has_token(c)) return value{};
  c.new_line = true;
  emit_header(c, 0);
  c.new_line = true;
  c.parse_module_statements();
  c.emit_op(op_NOTHING);
  c.emit_op(op_RETURN);
  return finish(c, s, true);
} catch (const error_event& e) {
  add_place(s, e);
  throw;
}

value compile_function_text(scope& s, std::span<const tool::wstring> argument_names) try {
  compiler& c = compiler_of(s);
  cleanup done{c};
  c.reset();
  c.open_scope();
  if (!has_token(c)) return value{};
  c.declare(c.scope_chain, "this", true);
  c.declare(c.scope_chain, "!next", true);
  for (const tool::wstring& name : argument_names)
    c.declare(c.scope_chain, tool::utf8_string(name.c_str(), name.length()).c_str(), true);
  c.new_line = false;
  emit_header(c, c.checked_byte(int32_t(argument_names.size()), "Too many parameters"));
  c.new_line = true;
  c.parse_module_statements();
  c.emit_op(op_RETURN);
  return finish(c, s, false);
} catch (const error_event& e) {
  add_place(s, e);
  throw;
}

value compile_data(scope& s) try {
  compiler& c = compiler_of(s);
  cleanup done{c};
  c.reset();
  c.data_mode = true;
  if (!has_token(c)) return value{};
  c.new_line = false;
  emit_header(c, 0);
  c.new_line = true;
  c.parse_value();
  c.emit_op(op_RETURN);
  // A data text is one value: a call or an operator after it is refused
  // rather than silently dropped.
  int t = c.next_token();
  if (t != ';') c.check(t, tok_eof);
  return finish(c, s, false);
} catch (const error_event& e) {
  add_place(s, e);
  throw;
}

}  // namespace nlv

namespace nlv {

namespace {

// A VM made with the compiler permission gets its compiler when it is set
// up, and frees it when it is destroyed.
void make_vm_compiler(VM& vm) {
  vm.compiler_ptr = create_compiler(&vm, 1 << 20, 16384);
  if (!vm.compiler_ptr) vm.throw_out_of_memory();
}

void release_vm_compiler(VM& vm) {
  free_compiler(vm.compiler_ptr);
  vm.compiler_ptr = nullptr;
}

}  // namespace

void install_compiler() {
  vm_setup_entry(setup_compiler) = make_vm_compiler;
  vm_compiler_release_entry() = release_vm_compiler;
}

}  // namespace nlv
