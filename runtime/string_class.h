// The String class: its method table, its `length` property and its set-up
// step. Member reads on a String go to this class (engine/string_obj.cpp);
// the methods never change the receiver and answer a new String or, where
// nothing changes, the receiver itself.
#pragma once

#include "engine/value.h"

namespace nlv {

// Defines "String" in the root scope and keeps it in the VM's String slot.
void register_string_class(VM& vm);

// Methods whose code lives beside the class file, one file per concern.
value string_to_integer(VM& vm);
value string_to_float(VM& vm);
value string_to_number(VM& vm);
value string_html_escape(VM& vm);
value string_html_unescape(VM& vm);
value string_url_escape(VM& vm);
value string_url_unescape(VM& vm);
value string_uid(VM& vm);
value string_match(VM& vm);
value string_replace(VM& vm);
value string_search(VM& vm);
value string_split(VM& vm);

}  // namespace nlv
