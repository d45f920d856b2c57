#pragma once
// Unzipper: reads a zip archive entry by entry and extracts the current
// entry into a folder. Extraction stays inside the folder (entry_name.h),
// never follows links, and writes no more than the entry declares and the
// size limit allows. Paths are UTF-8; entry names come back as stored.
#include <cstdint>
#include <string>

struct zip_entry_info {
  // At most max_shown_name_bytes of the stored name.
  std::string name;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
};

// What extractTo did.
enum class extract_status {
  extracted,
  closed,
  // Names outside the folder (and over-long ones) are refused.
  unsafe_name,
  // A folder entry, or a subfolder the folder lacks: nothing is created.
  cannot_create,
  // Declared larger than the limit: refused before anything is written.
  too_large,
  // The entry could not be opened, read or checked; the output may be partial.
  damaged,
};

// The largest entry extracted: sizes are shown to scripts as signed 32-bit
// numbers, and anything beyond is treated as a decompression bomb.
constexpr uint64_t max_extracted_entry_bytes = 0x7FFFFFFF;
// The stored name as scripts see it is read through a 260-byte buffer.
constexpr size_t max_shown_name_bytes = 259;

class Unzipper {
 public:
  // Opens the archive on its first entry; on failure the unzipper is closed.
  explicit Unzipper(const std::string& path);
  Unzipper(const Unzipper&) = delete;
  Unzipper& operator=(const Unzipper&) = delete;
  virtual ~Unzipper() { close(); }

  // 0 when closed or unreadable.
  int getCount() const;
  bool goToFirst();
  // False at the end of the list; the current entry then stays the last.
  bool goToNext();
  // False when there is no current entry (info then empty).
  bool currentInfo(zip_entry_info& info) const;
  std::string getCurrentName() const;
  // Writes the current entry to folder/name, folder with "/" or "\"
  // separators; the folders inside name must exist.
  extract_status extractTo(const std::string& folder, uint64_t limit = max_extracted_entry_bytes);
  void close();
  bool isClosed() const { return handle_ == nullptr; }

 private:
  void* handle_ = nullptr;
};
