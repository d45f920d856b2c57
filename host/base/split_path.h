#pragma once

#include "core/wstr.h"

struct PathParts {
  tool::wstring drive;      // always empty: there are no drive letters
  tool::wstring folder;     // up to and including the last "/" or "\"
  tool::wstring name;       // the file name without its extension
  tool::wstring extension;  // from the file name's last "." on
};

PathParts splitPath(const tool::wstring& path);
