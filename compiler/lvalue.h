#pragma once
// What a parsed expression stands for: the code that computes its parts is
// already emitted, the final access (load, store, update, delete) is emitted
// when the caller asks for it.
#include <cstdint>
#include <memory>

namespace nlv {

struct lvalue {
  enum kind_t : uint8_t {
    none,           // the value is in the accumulator
    item,           // a[k]: object pushed, key in the accumulator
    property,       // a.name: object pushed, key in the accumulator
    variable,       // a = symbol literal
    var_definition, // a namespace var: a = symbol literal
    local,          // a = level, b = index
    const_local,
    int_literal,    // a = literal index, not yet emitted
    keyword,        // a = opcode of true, false, null or undefined
  };
  kind_t access = none;
  int32_t a = 0;
  int32_t b = 0;
  std::unique_ptr<lvalue> next;  // the rest of a list
  bool constant = false;
  // A name beginning with '$': calling it is a stringizer call.
  bool dollar = false;
  // The number of multiple values a parenthesised list left, the last one
  // current (0 for anything else); an equality compares them all.
  int32_t values = 0;
  // A list of l-values that had to compute its values: nothing can be
  // stored into it.
  bool computed_list = false;

  bool is_list() const { return next != nullptr; }
  int count() const {
    int n = 0;
    for (const lvalue* d = this; d; d = d->next.get()) ++n;
    return n;
  }
  void clear() {
    access = none;
    a = b = 0;
    next.reset();
    constant = false;
    dollar = false;
    values = 0;
    computed_list = false;
  }
};

}  // namespace nlv
