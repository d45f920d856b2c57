#pragma once
// How loading a script file and running its top-level code ended.

namespace quorvin {

enum class LoadResult {
  loaded,           // its top-level code ran to its end (or it held no code)
  nothing_to_load,  // no start-up file is named
  not_loaded,       // missing, not compiled or damaged: none of it ran
  ended_by_error,   // its top-level code ended with an uncaught error
};

}  // namespace quorvin
