#pragma once
// The XMLScanner class: a markup tokenizer (core/markup.h) reading from a
// Stream value, token by token. An instance holds the Stream it reads from
// and keeps it alive; one that was never constructed answers ERROR from
// token and undefined from its other members.
#include "engine/value.h"

namespace nlv {

// Defines the native class "XMLScanner" with its token constants and keeps
// its record in the VM.
void register_xmlscanner_class(VM& vm);

}  // namespace nlv
