/*
 * Reads a regular file into a string up to a size limit, with out left empty unless the status is
 * ok.
 */
#include "platform/read_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

ReadStatus readWholeFile(const std::string& path, size_t limit, std::string& out) {
  out.clear();
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::missing : ReadStatus::unreadable;
  // Tested before fopen(), which could block on a named pipe.
  if (!S_ISREG(st.st_mode)) return ReadStatus::unreadable;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return ReadStatus::unreadable;
  char buffer[4096];
  size_t n;
  ReadStatus status = ReadStatus::ok;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Counts the bytes really read; a file of exactly limit bytes still passes.
    if (out.size() + n > limit) {
      status = ReadStatus::too_large;
      break;
    }
    out.append(buffer, n);
  }
  if (status == ReadStatus::ok && std::ferror(f)) status = ReadStatus::unreadable;
  std::fclose(f);
  if (status != ReadStatus::ok) out.clear();
  return status;
}
