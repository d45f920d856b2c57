// Compile-time scopes: local names resolved to (level, index) pairs, and the
// block frames that hold them at run time.
#include <cstring>
#include <string_view>

#include "compiler/compiler.h"
#include "engine/opcodes.h"

namespace nlv {

void compiler::open_scope() {
  // Closed scopes stay in the store for reuse, hence the clear below. They are held by pointer, so
  // a block_frame's scope stays valid while the store grows.
  if (open_scopes_ == scope_store_.size()) scope_store_.push_back(std::make_unique<compile_scope>());
  compile_scope* s = scope_store_[open_scopes_++].get();
  s->names.clear();
  s->outer = scope_chain;
  scope_chain = s;
}

void compiler::close_scope() {
  if (open_scopes_ == 0) return;
  scope_chain = scope_store_[--open_scopes_]->outer;
}

// A duplicate is refused only within one scope, so an inner name may hide an outer one. Indexes
// start at 1 and must fit a byte, which gives the limit of 255.
void compiler::declare(compile_scope* s, const char* name, bool constant) {
  std::string_view key(name);
  for (const auto& n : s->names)
    if (n.text == key) syntax_error("Name already defined");
  if (s->names.size() >= 255) syntax_error("Too many local variables");
  s->names.push_back({name, constant});
}

// Searches outward, so the nearest declaration wins. The second name of the scope just outside the
// current one is level 1, index 2.
compiler::local_ref compiler::lookup_local(const char* name) const {
  local_ref r;
  std::string_view key(name);
  int level = 0;
  for (const compile_scope* s = scope_chain; s; s = s->outer, ++level) {
    for (size_t i = 0; i < s->names.size(); ++i) {
      if (s->names[i].text == key) {
        r.found = true;
        r.level = level;
        r.index = int(i) + 1;
        r.constant = s->names[i].constant;
        return r;
      }
    }
  }
  return r;
}

compiler::local_ref compiler::lookup_this(int skip) const {
  local_ref r;
  int level = 0;
  for (const compile_scope* s = scope_chain; s; s = s->outer, ++level) {
    for (size_t i = 0; i < s->names.size(); ++i) {
      if (s->names[i].text != "this") continue;
      // skip counts the scopes holding this that are passed over: with 1 the nearest is left and
      // the search goes on outside it.
      if (skip-- > 0) break;
      r.found = true;
      r.level = level;
      r.index = int(i) + 1;
      r.constant = true;
      return r;
    }
  }
  return r;
}

void compiler::emit_local(opcode op, const local_ref& r) {
  if (r.level > 255) syntax_error("Too many nested scopes");
  emit_op_bytes(op, r.level, r.index);
}

void compiler::open_frame(block_frame& f) {
  // A frame already open is kept, so several declarations in a block share it.
  if (f.scope) return;
  open_scope();
  f.scope = scope_chain;
  // The count is known when the frame closes.
  f.position = emit_frame(0, add_literal(nothing_value, false));
  ++frame_count;
}

void compiler::close_frame(block_frame& f) {
  if (!f.scope) return;
  // Names may have been declared up to this point, so the size emitted as 0 is filled in now,
  // before the scope is closed.
  patch_operand_byte(f.position, 0, scope_size(f.scope));
  emit_op(op_UNFRAME);
  close_scope();
  f.scope = nullptr;
  --frame_count;
}

void compiler::unframe(int n) {
  for (int i = 0; i < n; ++i) emit_op(op_UNFRAME);
}

}  // namespace nlv
