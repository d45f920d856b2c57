// Loose equality of a String against another value where it can be decided
// from the texts alone: without allocating, printing or calling a script.
// The dispatch loop tries it before the full rules (VM::loose_equal), which
// answer the same for every case it decides.
#pragma once

#include "engine/dispatch.h"
#include "engine/value.h"

namespace nlv {

// True when the Strings `a` and `b` have the same units.
bool same_string_text(value a, value b);
// quick_string_equal's answer for a Symbol: -1 when its name is not plain
// ASCII (the full rules decode it).
int quick_string_symbol_equal(value s, value sym);

// 1 when the String `s` loosely equals `other`, 0 when it does not, -1 when
// only the full rules can tell: a number (the String converts to it), an
// object other than a String (it prints itself), a Symbol whose name is not
// plain ASCII. A String equals another of the same units, and a Symbol
// (null, undefined, true and false among them) whose name is its text.
inline int quick_string_equal(value s, value other) {
  if (is_string(other)) return same_string_text(s, other);
  return is_symbol(other) ? quick_string_symbol_equal(s, other) : -1;
}

}  // namespace nlv
