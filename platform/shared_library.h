#pragma once
// Shared libraries loaded at run time (plug-ins). Paths are UTF-8 and
// absolute, so the system's search path never takes part.
#include <string>

// The library's handle, or null when it cannot be loaded (every symbol is
// bound at once; the library's names stay its own).
void* openSharedLibrary(const std::string& path);
// The address of an exported symbol, or null.
void* sharedLibrarySymbol(void* library, const char* name);
void closeSharedLibrary(void* library);
