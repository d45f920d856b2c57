// The like operator: a String against a glob pattern (a String) or a RegExp.
#pragma once

#include "engine/value.h"

namespace nlv {

bool like(VM& vm, value left, value right);
// The interpreter's form: true or false.
value like_value(VM& vm, value left, value right);

}  // namespace nlv
