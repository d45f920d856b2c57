#pragma once
// Creating a file inside a folder from a relative name that came from
// outside (an archive entry): the file is made strictly below the folder,
// and no link on the way or at the end is followed, so whatever already
// lies in the folder cannot send the write elsewhere.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Creates (or empties) folder/parts[0]/.../parts[n-1] for writing. Every part
// must be a plain name (no "/", not "." or ".."); the folders named by all but
// the last part must exist already. Null on any failure.
FILE* createFileBeneath(const std::string& folder, const std::vector<std::string_view>& parts);
