// The RegExp class: native objects that own one compiled pattern of the
// core library together with its search state (the text searched, the
// match list, the last index). Every search, whoever makes it, replaces that
// state, and the properties and items always describe the latest one.
#pragma once

#include "engine/value.h"

namespace tool {
class regexp;
}

namespace nlv {

// Defines the native class "RegExp" and keeps its record in the VM.
void register_regexp_class(VM& vm);

bool is_regexp(VM& vm, value v);
// The pattern a RegExp owns; null for any other value and for a RegExp
// that holds none (never constructed).
tool::regexp* regexp_native(VM& vm, value v);
// A new RegExp that takes ownership of `re` (deleted if making it fails).
value make_regexp_object(VM& vm, tool::regexp* re);

// The text of a match entry as a new String; empty for an unset group.
value match_text_string(VM& vm, const tool::regexp& re, int i);

}  // namespace nlv
