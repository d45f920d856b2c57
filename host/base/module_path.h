#pragma once

#include "core/wstr.h"

// The folder of the program's executable with a trailing "/", followed by the
// file name when one is given. The module handle is kept for the callers'
// sake; the program itself is the only module here.
void moduleRelativePath(tool::wstring& out, const char16_t* name, void* module);
// The folder of the program's executable, normalised with a trailing "/".
tool::wstring moduleFolder(void* module);
