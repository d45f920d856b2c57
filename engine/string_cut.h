// The four string operators that cut a String at the first or the last
// occurrence of a separator (a String, or an Integer standing for one code
// unit). The before-parts answer the String itself when the separator does
// not occur, the after-parts a new empty String. May collect.
#pragma once

#include "engine/value.h"

namespace nlv {

value string_before_first(VM& vm, value s, value separator);
value string_after_first(VM& vm, value s, value separator);
value string_before_last(VM& vm, value s, value separator);
value string_after_last(VM& vm, value s, value separator);

}  // namespace nlv
