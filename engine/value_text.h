// The text and type conversions the interpreter and the runtime library
// share.
#pragma once

#include "engine/value.h"

namespace nlv {

// A Symbol naming the value's type (the typeof operator).
value type_of(VM& vm, value v);

// A String for the value: a String itself, a Symbol's name, any other value
// as printed. May collect. Text that cannot be had leaves as std::bad_alloc,
// which the interpreter's and the natives' entries turn into the
// out-of-memory error.
value to_string(VM& vm, value v);

}  // namespace nlv
