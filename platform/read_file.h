#pragma once
// Reading a small whole file into memory, with a size limit so that a
// wrong path (a device, a huge file) never becomes an unbounded allocation.
#include <string>

enum class ReadStatus { ok, missing, unreadable, too_large };

ReadStatus readWholeFile(const std::string& path, size_t limit, std::string& out);
