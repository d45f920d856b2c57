// Services the interpreter reaches in libraries built above the engine: the
// loading services install the include operations and the runtime library
// the like match. Until they are installed, include reports the file as not
// found and like as not available.
#pragma once

#include "engine/value.h"

namespace nlv {

// INCLUDE (library false) and INCLUDE LIBRARY (true): the path is the text
// of a String or a Symbol; answers the result.
using include_fn = value (*)(VM& vm, value path, bool library);
include_fn& include_service();

// LIKE: whether the text matches the pattern.
using like_fn = value (*)(VM& vm, value text, value pattern);
like_fn& like_service();

}  // namespace nlv
