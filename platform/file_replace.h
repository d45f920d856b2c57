#pragma once
// Writing a file so that readers never see it half made: the content goes to
// a new file beside the target, which replaces the target only once it is
// complete and flushed. On any failure the new file is removed and the target
// is left as it was. Paths are UTF-8.
#include <cstddef>
#include <cstdio>
#include <string>

// Creates a new, empty file in the target's folder (never an existing file or
// a link) open for reading and writing; its path goes to temp_path. Null when
// the folder cannot take it.
FILE* createFileBeside(const std::string& target, std::string& temp_path);

// Puts the file at from in place of to in one step; a file at to is replaced.
bool replaceFile(const std::string& from, const std::string& to);

bool removeFile(const std::string& path);

// True when the file at path now holds exactly the data.
bool replaceFileContents(const std::string& path, const void* data, size_t size);
