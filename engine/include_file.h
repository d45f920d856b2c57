// The include statement's file resolution and run. The path (virtual paths
// resolved) must name a file in its folder in exactly that letter case, the
// file itself or its compiled form (the source is preferred); a file runs
// once per namespace, marked by a member named after its full path, set
// before it runs and never cleared. A "lib://" library the application does
// not declare is logged as a warning and still included.
//
// A compiled file that is damaged or whose run raises is an error of the
// include, as it is for a source: the error is raised, never turned into an
// answer that looks like "included before".
#pragma once

#include "core/wstr.h"
#include "engine/value.h"

namespace nlv {

struct scope;

// The module's result for a source, true for a compiled file, false when the
// file was included before; with `silent` a file that cannot be opened gives
// undefined. The scope must be one the collector keeps current (the VM's
// global or root scope).
value include_file(scope& s, const tool::wstring& path, bool silent);

// The interpreter's INCLUDE (the path a String or a Symbol) and INCLUDE
// LIBRARY, in the namespace the code runs in.
value include_from_code(VM& vm, value path, bool library);

}  // namespace nlv
