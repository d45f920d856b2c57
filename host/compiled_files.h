#pragma once
// The compiled-file services the host relies on: turning a compiled module
// into the bytes of a compiled file, and loading and running a compiled
// file in the global namespace.
#include <string>

#include "core/wstr.h"
#include "engine/value.h"
#include "host/load_result.h"

// The bytes of the compiled file for the module function; false when a
// value in it cannot be written.
bool compiledFileBytes(nlv::VM& vm, nlv::value module, std::string& bytes);

// Loads a compiled file and runs it: not_loaded when it cannot be read or
// is damaged, ended_by_error when its run raises. Every script error (a
// wrong header, one that ends the run) is reported like those of a source
// (host/script_errors.h).
quorvin::LoadResult loadCompiledFile(nlv::VM& vm, const tool::wstring& path);
