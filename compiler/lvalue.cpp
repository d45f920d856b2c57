// The five operations of an l-value descriptor: load, prepare store, prepare
// update, store and delete.
#include "compiler/compiler.h"
#include "engine/opcodes.h"

namespace nlv {

namespace {

// Emits the final instruction only; object and key must already be in place. For int_literal and
// keyword the store flag has no effect, so emit_store refuses constants before coming here. A none
// access emits nothing, its value being in the accumulator already.
void emit_access(compiler& c, const lvalue& d, bool store) {
  switch (d.access) {
    case lvalue::item: c.emit_op(store ? op_VSET : op_VREF); break;
    case lvalue::property: c.emit_op(store ? op_SETP : op_GETP); break;
    case lvalue::variable: c.emit_op_word(store ? op_GSET : op_GREF, d.a); break;
    case lvalue::var_definition: c.emit_op_word(store ? op_GSETNS : op_GREF, d.a); break;
    case lvalue::local:
    case lvalue::const_local:
      c.emit_op_bytes(store ? op_ESET : op_EREF, d.a, d.b);
      break;
    case lvalue::int_literal: c.emit_literal(d.a); break;
    case lvalue::keyword: c.emit_op(opcode(d.a)); break;
    case lvalue::none: break;
  }
}

// Goes by the access kind alone; the descriptor's constant field is not consulted.
bool is_constant(const lvalue& d) {
  return d.access == lvalue::const_local || d.access == lvalue::int_literal || d.access == lvalue::keyword;
}

}  // namespace

// A list's head is its last element in source order; loading goes in
// source order, so the last value ends up current.
void compiler::emit_load(lvalue& d) {
  // For a, b, c the chain is c, b, a, so walking it backwards emits load a, PUSH_RVAL, load b,
  // PUSH_RVAL, load c.
  if (!d.next) return emit_access(*this, d, false);
  std::vector<lvalue*> all;
  for (lvalue* e = &d; e; e = e->next.get()) all.push_back(e);
  for (size_t i = all.size(); i-- > 0;) {
    emit_access(*this, *all[i], false);
    if (i > 0) emit_op(op_PUSH_RVAL);
  }
}

void compiler::emit_load_single(lvalue& d) {
  if (d.is_list() || d.computed_list) syntax_error("only simple expressions in lists");
  emit_load(d);
}

// Checks every element, not just the head. Constants pass here and are refused later by
// emit_store.
void compiler::require_lvalue(const lvalue& d) {
  if (d.computed_list) syntax_error("only simple expressions in lists");
  for (const lvalue* e = &d; e; e = e->next.get())
    if (e->access == lvalue::none) syntax_error("Expecting an lvalue");
}

// A list is stored from its head, the last element in source order: the
// multiple values come back in reverse order.
void compiler::emit_prepare_store(lvalue& d) {
  // List elements that would need an object and key on the stack are refused by emit_store, so a
  // list has nothing to prepare.
  if (d.is_list()) return;
  // The key is in the accumulator, where the value to store will be computed, so it is pushed
  // beside its object first.
  if (d.access == lvalue::item || d.access == lvalue::property) emit_op(op_PUSH);
}

// An update loads and then stores the same place, so object and key are doubled: one pair for each
// access.
void compiler::emit_prepare_update(lvalue& d) {
  if (d.access == lvalue::item || d.access == lvalue::property) emit_op(op_DUP2);
}

void compiler::emit_store(lvalue& d) {
  if (d.is_list()) {
    // For a, b, c this emits store c, POP_RVAL, store b, POP_RVAL, store a, the mirror image of
    // emit_load.
    for (lvalue* e = &d; e; e = e->next.get()) {
      if (is_constant(*e)) syntax_error("attempt to modify constant");
      if (e->access == lvalue::item || e->access == lvalue::property)
        syntax_error("only simple expressions in lists");
      emit_access(*this, *e, true);
      if (e->next) emit_op(op_POP_RVAL);
    }
    return;
  }
  if (d.access == lvalue::none) syntax_error("Expecting an lvalue");
  if (is_constant(d)) syntax_error("attempt to modify constant");
  emit_access(*this, d, true);
}

void compiler::emit_delete(lvalue& d) {
  switch (d.access) {
    case lvalue::item: emit_op(op_VDEL); break;
    case lvalue::property: emit_op(op_DELP); break;
    case lvalue::variable:
    case lvalue::var_definition: emit_op_word(op_GDEL, d.a); break;
    case lvalue::local:
      // A local keeps its slot in the frame, so deleting it means storing undefined there.
      emit_op(op_UNDEFINED);
      emit_access(*this, d, true);
      break;
    case lvalue::const_local:
    case lvalue::int_literal:
    case lvalue::keyword: syntax_error("attempt to delete constant");
    case lvalue::none: syntax_error("Expecting an lvalue");
  }
}

// Moves the descriptor's content into a new node behind it and leaves d empty for the next
// element. After a, then b, d is b with a as its next.
void compiler::add_list_element(lvalue& d) {
  auto moved = std::make_unique<lvalue>();
  moved->access = d.access;
  moved->a = d.a;
  moved->b = d.b;
  moved->constant = d.constant;
  moved->next = std::move(d.next);
  // No next means this is the first element, so the reset is emitted once per list, before further
  // values are collected.
  if (!moved->next) emit_op(op_RESET_RVAL);
  d.access = lvalue::none;
  d.a = d.b = 0;
  d.next = std::move(moved);
}

}  // namespace nlv
