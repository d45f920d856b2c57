#pragma once
// Compile mode: one script source compiled to its compiled file. The source
// is read as UTF-8, as a run reads it. The output is named after the source's
// own extension (the part of the file name from its last "." on, never a dot
// in a folder name) replaced by ".qvc", or ".qvc" appended when the name has
// no extension; an output that would be the source itself is refused. The
// file is written to a temporary file renamed on success, so a failed
// compilation never leaves a partial or emptied output.
#include "core/wstr.h"

namespace nlv {
class stream;
}

// The output name, or empty when it would overwrite the source.
tool::wstring compiledOutputName(const tool::wstring& source);

// Exit codes of compile mode, as the development environment expects them.
inline constexpr int compile_succeeded = 1;
inline constexpr int compile_failed = 0;

// Compiles the source into its output and writes errors to the sink;
// "\nCompilation failed!\n" follows every failure.
int compileScriptFile(const tool::wstring& source, nlv::stream* sink);
