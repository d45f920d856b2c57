#pragma once
// Writing a whole file so that readers see either the old contents or the
// new ones: the data goes to a new file beside the target, which is renamed
// over it only once everything is written and flushed. On any failure the
// new file is removed and the target is left as it was.
#include <cstddef>
#include <string>

// True when the file at path (UTF-8) now holds exactly the data.
bool replaceFileContents(const std::string& path, const void* data, size_t size);
