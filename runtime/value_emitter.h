#pragma once
// The value emitter behind printf's %v and %V: any script value written as
// source-like text (Strings quoted and escaped, symbols as #name, arrays and
// objects as literals, Dates as a constructor call). An array or object is
// written once per emission; every later meeting, cyclic or not, writes
// "<recursive reference!>", and so does nesting past a fixed depth, so no
// value makes the emission unbounded.
#include "core/wstr.h"
#include "engine/value.h"

namespace nlv {

class stream;

// Writes the value; pretty breaks objects of more than four members, or
// holding arrays or objects, over tab-indented lines. False at the first
// character the stream refused.
bool emit_value(VM& vm, value v, stream& out, bool pretty);

// The text with the double quote, ampersand, apostrophe, less-than and
// greater-than signs written as HTML entities.
tool::wstring html_escape(const char16_t* text, int length);

}  // namespace nlv
