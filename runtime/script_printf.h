#pragma once
// printf and scanf for scripts: the format walk that hands each conversion
// with one script value to the core printf engine (and %v / %V to the value
// emitter), and the scanf adapters that read a script stream and collect
// the converted values into a new Array.
#include "engine/value.h"

namespace nlv {

class stream;
class wide_text_stream;

// Writes the running native's script argument `format_arg` (0-based) as a
// format with the arguments after it as values. Conversions whose value has
// the wrong kind write "<NaN>"; an argument past the last is nothing. A
// format that is not a String writes nothing. False as soon as the stream
// refused a character (the walk stops there).
bool script_printf(VM& vm, stream& out, int format_arg);
// The same into native UTF-16 text, written without a call per character.
bool script_printf(VM& vm, wide_text_stream& out, int format_arg);

// Scans the stream by the format; the Array of the values converted, in
// order, whatever the scan's count (may collect).
value script_scanf(VM& vm, stream& in, const char16_t* format);

}  // namespace nlv
