// Strings on the script heap: fixed-length UTF-16 texts with a terminating 0
// unit. Every constructor allocates one String and so may collect.
#pragma once

#include <cstdint>

#include "core/wstr.h"
#include "engine/objects.h"

namespace nlv {

// The most units one String holds: longer lengths would not fit the heap's
// 32-bit object sizes.
constexpr int32_t max_string_length = (INT32_MAX - 16) / 2;

inline string_object* string_of(value s) { return object_at<string_object>(s); }
inline int32_t string_length(value s) { return string_of(s)->length; }
inline char16_t* string_chars(value s) { return string_units(string_of(s)); }

// The getter of the String class's `length`: the unit count, undefined for
// any other receiver. While the class answers `length` with this getter,
// the interpreter reads the count itself.
value string_length_getter(VM& vm, value s);

// A String of `length` units copied from `units`; all 0 when units is null.
// The units must not lie in the heap (see make_string_from_chars).
value make_string(VM& vm, const char16_t* units, int32_t length);
// A String of `length` units that the caller writes, every one, before it
// does anything else that may allocate: they are not zeroed first (the
// terminating unit and the padding after it are).
value make_string_to_fill(VM& vm, int32_t length);
value make_empty_string(VM& vm);
value make_string_filled(VM& vm, char16_t unit, int32_t count);
// A String of the one unit (charAt and its kin make many).
value make_string_of_unit(VM& vm, char16_t unit);
// The units start .. start + length - 1 of a String (kept across the
// allocation); the range must lie inside it.
value make_substring(VM& vm, value s, int32_t start, int32_t length);
// GETRANGE: negative positions count from the end; the bounds are swapped
// when the end comes first. Undefined for a start outside the String.
value string_range(VM& vm, value s, int32_t start, int32_t end);
// As make_string, but the units may lie in the heap (inside another String).
value make_string_from_chars(VM& vm, const char16_t* units, int32_t length);
value make_string_from_utf8(VM& vm, const char* bytes, int32_t count);
value make_string_from_wcs(VM& vm, const char16_t* text);
// Narrow text in the system's multibyte encoding (UTF-8 here).
value make_string_from_mbcs(VM& vm, const char* text);
value make_string_from_tool(VM& vm, const tool::wstring& text);

// The last position p in [start, start + length) where the pattern starts;
// the pattern's tail may run past the range (never past the String's
// terminating 0). An empty pattern answers start; null when none.
const char16_t* find_last_wchars(const char16_t* start, int32_t length, const char16_t* pattern);

// Hooks of the String record owned here.
bool string_print(VM& vm, value s, stream& out, uint8_t flag);
uint32_t string_hash(value s);

}  // namespace nlv
