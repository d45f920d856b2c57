#pragma once
// What a UTF-8 path names, following links.
#include <string>

bool isDirectoryPath(const std::string& path);
// Anything that exists and is not a folder.
bool isNonDirectoryPath(const std::string& path);
