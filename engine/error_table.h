// The script errors: each code with its name and its message format, kept
// here once. The raisers use the names (error_<name>), the formatter the
// texts, the tests both. Formats are the system's own texts, typos included;
// the directives are those of format_error_message (engine/error.h).
#pragma once

// X(name, code, format)
#define QV_SCRIPT_ERRORS(X) \
  X(exit, 0, "Exit") \
  X(no_memory, 1, "Insufficient memory") \
  X(stack_overflow, 2, "Stack overflow") \
  X(too_many_args, 3, "Too many arguments - %V") \
  X(wrong_arg_count, 4, "Wrong number of arguments - %V") \
  X(wrong_type, 5, "Wrong type - %V") \
  X(wrong_type_expected, 6, "Wrong type - %V, expected instance of %s") \
  X(variable_not_found, 7, "Variable not found - %V") \
  X(index_out_of_bounds, 8, "Index out of bounds - %V") \
  X(no_method, 9, "%s (%V) has no method - %V") \
  X(bad_opcode, 10, "Bad opcode - %b") \
  X(restart, 11, "Restart") \
  X(writing_file, 12, "Writing file") \
  X(bad_parse_code, 13, "Bad parse code") \
  X(internal, 14, "Internal error") \
  X(cannot_index, 15, "Can't use as an index") \
  X(read_only, 16, "Attempt to set a read-only property %V") \
  X(write_only, 17, "Attempt to get a write-only property %V") \
  X(file_not_found, 18, "File not found - %S") \
  X(cannot_instantiate, 19, "Can't create an instance") \
  X(no_property, 20, "Object %V has no property - %V") \
  X(stack_empty, 21, "Stack empty - %V") \
  X(bad_bytecode, 22, "Wrong bytecode format in %S") \
  X(bad_version, 23, "Wrong obj file version number - %i") \
  X(bad_value, 24, "Bad value - %V") \
  X(regexp, 25, "RegExp error - %s") \
  X(io, 26, "IO error - %s") \
  X(io_timeout, 27, "IO timeout") \
  X(not_supported, 28, "%V does not support %s") \
  X(not_available, 29, "operation %s is not available") \
  X(already_defined, 30, "const, var or method %s already defined") \
  X(text, 31, "%s") \
  X(native_text, 32, "%S") \
  X(assertion, 35, "Assertion failed on %V") \
  X(assertion_when, 36, "Assertion failed on %V when %V") \
  X(division_by_zero, 37, "Division by zero") \
  X(syntax, 4096, "Bad syntax : %s\n\t%M\t%L") \
  X(store_constant, 4097, "Attempt to store into a constant") \
  X(too_much_code, 4098, "Too much code") \
  X(too_many_literals, 4099, "Too many literals") \
  X(not_lvalue, 4100, "Expresion is not an l-value") \
  X(uncaught, 8192, "Uncaught exception")
