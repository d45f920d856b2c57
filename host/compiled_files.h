#pragma once
// The compiled-file services the host relies on: turning a compiled
// module into the bytes of a compiled file, and loading and running a
// compiled file. The compiled format belongs to the loading services;
// until they are built both answer that they are not available.
#include <string>

#include "core/wstr.h"
#include "engine/value.h"

// Whether this build can write and load compiled files.
bool compiledFilesAvailable();

// The bytes of the compiled file for the module function; false when this
// build has no writer. A script error is thrown as nlv::error_event.
bool compiledFileBytes(nlv::VM& vm, nlv::value module, std::string& bytes);

// Loads a compiled file and runs it in the global namespace; false when it
// cannot be loaded. Script errors while it runs are reported like those of
// a source (host/script_errors.h).
bool loadCompiledFile(nlv::VM& vm, const tool::wstring& path);
