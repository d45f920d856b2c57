#pragma once
// The steps of writing a file that readers never see half made, for writers
// that stream through a FILE (a whole buffer goes through atomic_file.h): the
// content goes to a new file beside the target, which replaces the target
// only once it is complete. Paths are UTF-8.
#include <cstdio>
#include <string>

// Creates a new, empty file in the target's folder (never an existing file or
// a link) open for reading and writing; its path goes to temp_path. Null when
// the folder cannot take it.
FILE* createFileBeside(const std::string& target, std::string& temp_path);

// Puts the file at from in place of to in one step; a file at to is replaced.
bool replaceFile(const std::string& from, const std::string& to);

bool removeFile(const std::string& path);
