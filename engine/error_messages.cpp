// The message formats of script errors, looked up by code.
#include "engine/error.h"

namespace nlv {

namespace {

struct message_row {
  int code;
  const char* format;
};

// Searched from the top; the order is kept as it has always been (the codes
// are unique, so it decides nothing).
constexpr message_row message_table[] = {
    {0, "Exit"},
    {1, "Insufficient memory"},
    {2, "Stack overflow"},
    {3, "Too many arguments - %V"},
    {5, "Wrong type - %V"},
    {6, "Wrong type - %V, expected instance of %s"},
    {7, "Variable not found - %V"},
    {8, "Index out of bounds - %V"},
    {9, "%s (%V) has no method - %V"},
    {10, "Bad opcode - %b"},
    {11, "Restart"},
    {12, "Writing file"},
    {13, "Bad parse code"},
    {14, "Internal error"},
    {15, "Can't use as an index"},
    {4099, "Too many literals"},
    {4098, "Too much code"},
    {4097, "Attempt to store into a constant"},
    {4100, "Expresion is not an l-value"},
    {4096, "Bad syntax : %s\n\t%M\t%L"},
    {16, "Attempt to set a read-only property %V"},
    {17, "Attempt to get a write-only property %V"},
    {18, "File not found - %S"},
    {19, "Can't create an instance"},
    {20, "Object %V has no property - %V"},
    {21, "Stack empty - %V"},
    {22, "Wrong bytecode format in %S"},
    {23, "Wrong obj file version number - %i"},
    {24, "Bad value - %V"},
    {25, "RegExp error - %s"},
    {26, "IO error - %s"},
    {27, "IO timeout"},
    {28, "%V does not support %s"},
    {29, "operation %s is not available"},
    {30, "const, var or method %s already defined"},
    {31, "%s"},
    {32, "%S"},
    {4, "Wrong number of arguments - %V"},
    {35, "Assertion failed on %V"},
    {36, "Assertion failed on %V when %V"},
    {8192, "Uncaught exception"},
    {37, "Division by zero"},
    {0, nullptr},
};

}  // namespace

const char* error_message_format(int code) {
  for (const message_row* row = message_table; row->format; ++row)
    if (row->code == code) return row->format;
  return "Unknown error";
}

}  // namespace nlv
