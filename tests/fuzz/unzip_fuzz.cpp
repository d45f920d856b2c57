// Fuzz target for the archive reader: any bytes as a zip archive, every
// entry walked, described and extracted into a scratch folder. The reader
// must answer without crashing, reading out of bounds or writing outside
// the folder, and each extraction stays within the size limit given.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/alloc_fail.h"
#include "services/zip/unzipper.h"

namespace {

// Small, so that a bomb in the corpus stops quickly.
constexpr uint64_t fuzz_entry_limit = 1 << 20;
constexpr int fuzz_max_entries = 256;

struct scratch {
  std::string folder, archive, out;
  scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_unzip_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    folder = pattern;
    archive = folder + "/in.zip";
    out = folder + "/out";
    std::filesystem::create_directory(out);
  }
  ~scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static scratch s;
  FILE* f = std::fopen(s.archive.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  Unzipper u(s.archive);
  (void)u.getCount();
  int entries = 0;
  for (bool more = u.goToFirst(); more && entries < fuzz_max_entries; more = u.goToNext(), ++entries) {
    zip_entry_info info;
    if (u.currentInfo(info) && info.name.size() > max_shown_name_bytes) abort();
    u.extractTo(s.out, fuzz_entry_limit);
  }
  u.close();

  // Only plain files directly in the folder can have been made (no folder
  // is ever created), each within the limit.
  tool::uncounted_allocations checking;
  for (const auto& e : std::filesystem::directory_iterator(s.out)) {
    if (!e.is_regular_file() || e.file_size() > fuzz_entry_limit) abort();
  }
  for (const auto& e : std::filesystem::directory_iterator(s.folder)) {
    if (e.path() != s.archive && e.path() != s.out) abort();
  }
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(s.out)) std::filesystem::remove(e.path(), ignored);
  return 0;
}
