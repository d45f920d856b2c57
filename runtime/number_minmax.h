// min and max of the Integer and Float classes: the receiver is
// ignored; the arguments are walked from the last to the first and an Array
// stands for the extreme of its own elements. An array that contains itself
// is met as an empty one (its extreme is undefined, which fails the type
// test) instead of recursing without end.
#pragma once

#include "engine/value.h"

namespace nlv::rt {

value integer_extreme(VM& vm, bool max);
value float_extreme(VM& vm, bool max);

}  // namespace nlv::rt
