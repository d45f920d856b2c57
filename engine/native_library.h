// Plug-in libraries: shared objects beside the program that receive the VM
// and the native API table from their exported entry "NolvekLibraryInit"
// and define their classes through it. A loaded library stays loaded for
// the life of the process.
#pragma once

#include "core/wstr.h"
#include "engine/value.h"

namespace nlv {

struct scope;

// The file the loader opens for a library path: a trailing ".dll" (the name
// scripts written for other systems use) becomes ".so"; a path that does not
// end in ".so" (case-sensitive) gets ".so" appended.
tool::wstring native_library_file(const tool::wstring& path);

// Loads the library at the path and calls its entry with the VM and the
// table. False when it cannot be loaded or has no entry (it is unloaded
// again).
bool load_native_library(VM& vm, const tool::wstring& path);

// Whether a script may name the library: a plain, non-empty file name (no
// '/', '\' or "..").
bool is_plain_library_name(const tool::wstring& name);

// The include-library statement: false when the scope's namespace already
// has the name; otherwise the library of that name is loaded from the
// program's folder and the name set to true in the namespace. A name that is
// not plain, or a library that does not load, raises error 18 with its path.
bool include_native_library(scope& s, value name);

}  // namespace nlv
