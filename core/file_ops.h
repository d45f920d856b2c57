#pragma once
// Files and folders by wide path. Each operation returns true on success.
#include "core/str.h"

namespace tool {

// A wide path in the file system's encoding (UTF-8).
string os_path(const char16_t* path);

namespace filesystem {

bool mkdir(const char16_t* path);
bool rmdir(const char16_t* path);
bool delete_file(const char16_t* path);
// Fails on an existing target unless overwrite is set, and always when both
// paths name one file: the source is never truncated.
bool copy_file(const char16_t* from, const char16_t* to, bool overwrite);
// Size of a readable regular file, clamped to the largest int; 0 when it
// cannot be opened.
int file_size(const char16_t* path);
bool is_file(const char16_t* path);
// One trailing '/' is ignored.
bool is_dir(const char16_t* path);

}  // namespace filesystem
}  // namespace tool
