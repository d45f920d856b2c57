/*
 * Resolves a path with realpath, whose allocated result is freed after copying.
 */
#include "platform/canonical_path.h"

#include <climits>
#include <cstdlib>

std::string canonicalPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string out(resolved);
  free(resolved);
  return out;
}
