// The argument reader of the engine's own natives: one call with a format
// text that walks the running native call's cells from `this` (cell 1), so a
// format starts with the letters for `this` and `!next`.
//
// Letters and their outputs (pointers passed after the format, in order):
//   *        skip the cell, no output
//   B  bool*     false only for the value false
//   c  int8_t*   integers, low 8 bits              else error 6 "integer"
//   s  int16_t*  integers, low 16 bits             else error 5
//   i l int32_t* integers                          else error 6 "integer"
//   I  int32_t*  integers, floats truncated, true 1, false 0; else error 6
//   d D double*  integers converted, floats        else error 6 "float"
//   f F float*   integers converted, floats rounded else error 6 "float"
//   L  uint32_t* symbols, the symbol number        else error 6 "symbol"
//   S  const char16_t**  a String's units (until the next collection);
//                else error 5
//   V  value*    any value
//   P  void**    a native object's data word
// Modifiers directly after the letter:
//   ?  (S V P)  an undefined cell gives null (V: the zero value), untested
//   =  (V P)    one more argument, a const dispatch*: the value's record or
//               a native base must be (V) or have as base kind (P) that
//               record, else error 6 naming it
//   #  (S)      one more output, an int32_t* receiving the length in units
// '|' makes the rest optional. Any other letter raises error 13.
//
// Cells missing without '|' raise error 4. Answers the cells left after the
// last one read, or -1 when they ran out after '|'; outputs not reached keep
// what the caller put there. A 'P' without '=' still refuses a value that is
// not a native object (error 6), so no word is read from anything else; a
// '?' cell that is undefined still takes the extra argument of '=' or '#'
// ('#' receives 0).
#pragma once

#include "engine/value.h"

namespace nlv {

int parse_args(VM& vm, const char* format, ...);

}  // namespace nlv
