// Services the interpreter reaches through a replaceable entry: include
// (engine/include_file.h by default) and the like match, which the runtime
// library installs (until then like is not available).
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
