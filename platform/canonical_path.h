#pragma once
// The one spelling of a file's path: absolute, links followed, no "." or ".."
// segments, so that two paths to one file compare equal.
#include <string>

// Empty when the path names nothing.
std::string canonicalPath(const std::string& path);
