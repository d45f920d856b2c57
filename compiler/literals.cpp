// The literal list of the function being compiled. Equal immediates and
// strings of equal text share one slot; a hash index finds them, so a
// function with very many literals still compiles in linear time.
#include "compiler/compiler.h"
#include "engine/error.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

namespace {

constexpr int32_t max_literal_index = 0xFFFF;

}  // namespace

// The list never shrinks, so literals of unfinished functions stay inside
// its size whatever nested functions did to it.
void compiler::grow_literals() {
  int32_t size = array_size(*vm, literal_array());
  int32_t grown = size / 3 * 4 + 4;
  array_resize(*vm, literal_array(), grown);
}

value compiler::get_literal(int32_t index) {
  return array_get(*vm, literal_array(), first_literal_ + index - 5);
}

void compiler::set_literal(int32_t index, value v) {
  array_set(*vm, literal_array(), first_literal_ + index - 5, v);
}

int32_t compiler::add_literal(value v, bool shared) {
  auto& index = literal_indexes_.back().immediates;
  bool indexed = shared && !is_heap_ref(v) && !is_object_ref(v);
  if (indexed) {
    auto found = index.find(v.bits);
    if (found != index.end()) return found->second;
  }
  int32_t result = 5 + literal_count_ - first_literal_;
  if (result > max_literal_index) vm->throw_error(error_too_many_literals);
  if (literal_count_ >= array_size(*vm, literal_array())) {
    protect1 keep(*vm, &v);  // growing may move a heap literal
    grow_literals();
  }
  array_set(*vm, literal_array(), literal_count_++, v);
  if (indexed) index.emplace(v.bits, result);
  return result;
}

int32_t compiler::symbol_literal(const char* name) { return add_literal(symbol_value_of(name)); }

int32_t compiler::string_literal(const char16_t* text, int32_t length) {
  auto& index = literal_indexes_.back().strings;
  std::u16string_view key(text, size_t(length));
  auto found = index.find(key);
  if (found != index.end()) return found->second;
  if (5 + literal_count_ - first_literal_ > max_literal_index) vm->throw_error(error_too_many_literals);
  int32_t result = add_literal(make_string(*vm, text, length), false);
  index.emplace(key, result);
  return result;
}

}  // namespace nlv
