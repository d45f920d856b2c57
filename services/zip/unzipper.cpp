/*
 * Reads archives through one minizip handle, which also holds the position of the current entry.
 * goToFirst and goToNext move that position; currentInfo and extractTo both read the entry there
 * through read_current. extractTo settles everything it can from the entry's record before it
 * creates an output file, then copies in fixed chunks and compares the total with the declared
 * size.
 */
#include "services/zip/unzipper.h"

#include <minizip/unzip.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/file_beneath.h"
#include "services/zip/entry_name.h"

namespace {

constexpr size_t copy_chunk_bytes = 1 << 16;
// The zip format keeps a name's length in 16 bits.
constexpr size_t max_stored_name_bytes = 0xFFFF;

struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};

// The current entry's record and its whole stored name.
bool read_current(void* handle, unz_file_info64& info, std::string& name) {
  if (!handle) return false;
  // One byte more than the longest name, so minizip also has room for its closing zero.
  std::vector<char> buffer(max_stored_name_bytes + 1);
  if (unzGetCurrentFileInfo64(handle, &info, buffer.data(), uLong(buffer.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  // Assigned by length, so a zero byte inside the stored name does not cut it short before
  // split_entry_name judges it.
  name.assign(buffer.data(), std::min<size_t>(info.size_filename, max_stored_name_bytes));
  return true;
}

// Gives the form createFileBeneath is called with: "a\b" becomes "a/b/".
std::string folder_path(const std::string& folder) {
  std::string path = folder;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

Unzipper::Unzipper(const std::string& path) { handle_ = unzOpen64(path.c_str()); }

void Unzipper::close() {
  if (!handle_) return;
  unzCloseCurrentFile(handle_);
  unzClose(handle_);
  // Makes a second close, such as the destructor's, do nothing.
  handle_ = nullptr;
}

int Unzipper::getCount() const {
  if (!handle_) return 0;
  unz_global_info64 info;
  if (unzGetGlobalInfo64(handle_, &info) != UNZ_OK) return 0;
  // Zip64 counts can pass the int range: 3000000000 entries answer 2147483647.
  return info.number_entry > ZPOS64_T(INT_MAX) ? INT_MAX : int(info.number_entry);
}

bool Unzipper::goToFirst() { return handle_ && unzGoToFirstFile(handle_) == UNZ_OK; }

bool Unzipper::goToNext() { return handle_ && unzGoToNextFile(handle_) == UNZ_OK; }

bool Unzipper::currentInfo(zip_entry_info& info) const {
  info = zip_entry_info{};
  unz_file_info64 record;
  std::string name;
  if (!read_current(handle_, record, name)) return false;
  // Only the shown name is cut; extractTo takes the whole one from read_current.
  if (name.size() > max_shown_name_bytes) name.resize(max_shown_name_bytes);
  info.name = std::move(name);
  info.compressed_size = record.compressed_size;
  info.uncompressed_size = record.uncompressed_size;
  return true;
}

std::string Unzipper::getCurrentName() const {
  zip_entry_info info;
  currentInfo(info);
  return info.name;
}

extract_status Unzipper::extractTo(const std::string& folder, uint64_t limit) {
  if (!handle_) return extract_status::closed;
  unz_file_info64 record;
  std::string name;
  if (!read_current(handle_, record, name)) return extract_status::damaged;
  std::vector<std::string_view> parts;
  switch (split_entry_name(name, parts)) {
    case entry_name_status::unsafe:
      return extract_status::unsafe_name;
    case entry_name_status::folder:
      return extract_status::cannot_create;
    case entry_name_status::ok:
      break;
  }
  uint64_t declared = record.uncompressed_size;
  if (declared > limit) return extract_status::too_large;
  // Opened before the output is created, so an entry that cannot be opened leaves no new file
  // behind.
  if (unzOpenCurrentFile(handle_) != UNZ_OK) return extract_status::damaged;
  std::unique_ptr<FILE, file_closer> out(createFileBeneath(folder_path(folder), parts));
  if (!out) {
    unzCloseCurrentFile(handle_);
    return extract_status::cannot_create;
  }
  std::vector<char> chunk(copy_chunk_bytes);
  uint64_t written = 0;
  bool ok = true;
  // With full chunks, an entry of 100000 bytes arrives as 65536, then 34464, then 0, which ends
  // the loop.
  for (;;) {
    int n = unzReadCurrentFile(handle_, chunk.data(), unsigned(chunk.size()));
    if (n < 0) ok = false;
    if (n <= 0) break;
    // The library already stops at the declared size; counting here keeps
    // that promise whatever the entry's records say.
    if (written + uint64_t(n) > declared) {
      ok = false;
      break;
    }
    if (std::fwrite(chunk.data(), 1, size_t(n), out.get()) != size_t(n)) {
      ok = false;
      break;
    }
    written += uint64_t(n);
  }
  // Closing checks the CRC once the whole entry was read.
  if (unzCloseCurrentFile(handle_) != UNZ_OK) ok = false;
  // fwrite may only have filled the buffer, so a full disk can show first here; file_closer drops
  // the result of fclose.
  if (std::fflush(out.get()) != 0) ok = false;
  // Data that ends early also reads as 0, so only this comparison tells it from a complete entry.
  if (written != declared) ok = false;
  return ok ? extract_status::extracted : extract_status::damaged;
}
