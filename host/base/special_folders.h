#pragma once

#include "core/wstr.h"

// Folder kind codes of System.path.
enum SpecialFolder {
  folderSystem = 0,
  folderSystemBin = 1,
  folderProgramFiles = 2,
  folderUserHome = 3,
  folderUserAppData = 4,
  folderCommonAppData = 5,
  folderUserDocuments = 6,
  folderCommonDocuments = 7,
};

// The folder of a kind code, without a trailing separator; empty for an
// unknown code and for a kind this system has no folder for.
tool::wstring specialFolderPath(int code);
