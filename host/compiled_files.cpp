// Stand-ins until the compiled format's writer and reader exist: they say
// so instead of producing or accepting anything.
#include "host/compiled_files.h"

bool compiledFilesAvailable() { return false; }

bool compiledFileBytes(nlv::VM&, nlv::value, std::string&) { return false; }

bool loadCompiledFile(nlv::VM&, const tool::wstring&) { return false; }
