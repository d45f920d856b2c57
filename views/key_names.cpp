/*
 * Turns a key code into its symbol by position in a table, so the table's order must follow the
 * codes.
 */
#include "views/key_names.h"

namespace {

constinit const char* const key_symbols[key_codes::last] = {
    "leftSoftKey", "rightSoftKey", "home", "back",   "send", "end",      "num0",       "num1",
    "num2",        "num3",         "num4", "num5",   "num6", "num7",     "num8",       "num9",
    "star",        "hash",         "up",   "down",   "left", "right",    "enter",      "volumeUp",
    "volumeDown",  "power",        "camera", "backspace",
};

}  // namespace

const char* keySymbolName(int code) {
  if (code < key_codes::first || code > key_codes::last) return nullptr;
  // Code 1 reads entry 0 and code 28 entry 27, the last.
  return key_symbols[code - key_codes::first];
}
