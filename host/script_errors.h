#pragma once
// Reporting a script error that ended a call made by the host. The error
// value is in the VM's result register when the call threw.
#include "engine/value.h"

// The script's global "onError" function receives the error when the script
// defines one; otherwise it is printed on the VM's error stream (an Error as
// "name: message", a newline and its stack trace). An error inside "onError"
// itself is printed and not handed on again.
void reportScriptError(nlv::VM& vm);

// Prints the error value held in the result register on the VM's error
// stream, as above, without offering it to "onError".
void printScriptError(nlv::VM& vm);
