/*
 * Wraps getcwd and chdir and reports their failures as values.
 */
#include "platform/directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

std::string currentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
    // ERANGE means the buffer was too short; sizes double from 256 bytes, 2 MiB being the last
    // tried.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

bool changeDirectory(const std::string& folder, std::string& reason) {
  if (chdir(folder.c_str()) == 0) return true;
  reason = std::strerror(errno);
  return false;
}
