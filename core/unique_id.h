#pragma once
#include "core/str.h"

namespace tool {

// A new random 128-bit id as text: its four 32-bit words in base 36,
// digits and upper-case letters, 4 to 28 characters.
string unique_id();

}  // namespace tool
