#pragma once
// What a UTF-8 path names, following links.
#include <cstdio>
#include <string>

bool isDirectoryPath(const std::string& path);
// Anything that exists and is not a folder.
bool isNonDirectoryPath(const std::string& path);
// The file opened for reading ("rb") only when the path names a regular
// file; null with errno set otherwise (EINVAL for a folder, a FIFO, a
// device or a socket). Opening never waits, as it would for a FIFO with no
// writer.
std::FILE* openRegularFile(const std::string& path);
