#pragma once
// The Bytes class: byte buffers for scripts, their text forms (base64,
// UTF-8, hexadecimal) and whole-file save and load. The Bytes objects and
// their record are the engine's (engine/bytes.h).
#include <cstdint>

#include "core/array.h"
#include "core/types.h"
#include "engine/value.h"

namespace nlv {

class stream;

// Defines "Bytes" over the Bytes record in the root scope and keeps it in
// the VM's Bytes slot.
void register_bytes_class(VM& vm);

// Appends the low byte of each character the stream gives: `count`
// characters (0 still reads one) or, for a negative count, all up to the
// end. True when the count was reached. More than one Bytes object can hold
// raises the out-of-memory error.
bool read_bytes(VM& vm, stream& s, int32_t count, tool::array<tool::byte>& out);

// A new Bytes object of the bytes whose second spare value is a String of
// `origin` (the path or stream name the bytes came from). May collect.
value make_bytes_from(VM& vm, const tool::array<tool::byte>& bytes, const char16_t* origin);

}  // namespace nlv
