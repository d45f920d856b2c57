#include "services/zip/zipper.h"

#include <minizip/zip.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Larger than the 2048 bytes a copy step needs: zlib, not the calls,
// should set the pace; still fixed, so memory does not grow with the file.
constexpr size_t copy_chunk_bytes = 1 << 16;
// Sizes from here on need the zip64 records.
constexpr long long zip32_limit = 0xFFFFFFFFLL;
// General-purpose flag 11: the name is UTF-8, which every name here is.
constexpr uLong utf8_name_flag = 1 << 11;

struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};

std::string entry_name_for(const std::string& file, std::string_view given) {
  if (given.empty()) {
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
  }
  std::string name(given);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

bool has_non_ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

zip_fileinfo info_now() {
  zip_fileinfo info{};
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The library takes the month from 0 and a full year and stores the
  // zip format's month from 1 and halved seconds itself.
  info.tmz_date.tm_sec = uInt(utc.tm_sec);
  info.tmz_date.tm_min = uInt(utc.tm_min);
  info.tmz_date.tm_hour = uInt(utc.tm_hour);
  info.tmz_date.tm_mday = uInt(utc.tm_mday);
  info.tmz_date.tm_mon = uInt(utc.tm_mon);
  info.tmz_date.tm_year = uInt(utc.tm_year + 1900);
  return info;
}

}  // namespace

Zipper::Zipper(const std::string& path) { handle_ = zipOpen64(path.c_str(), APPEND_STATUS_CREATE); }

bool Zipper::close() {
  if (!handle_) return true;
  // The library writes through a buffered file: the last bytes reach the
  // disk only here, so a full disk may show first at this point.
  if (zipClose(handle_, nullptr) != ZIP_OK) write_failed_ = true;
  handle_ = nullptr;
  return !write_failed_;
}

bool Zipper::addFile(const std::string& file, std::string_view entry_name) {
  if (!handle_) return false;
  std::unique_ptr<FILE, file_closer> in(std::fopen(file.c_str(), "rb"));
  if (!in) return false;
  zip_fileinfo info = info_now();
  std::string name = entry_name_for(file, entry_name);
  long long size = 0;
  if (std::fseek(in.get(), 0, SEEK_END) == 0) size = ftello(in.get());
  std::rewind(in.get());
  int zip64 = size >= zip32_limit ? 1 : 0;
  int opened = zipOpenNewFileInZip4_64(handle_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                       nullptr, 0, 0, has_non_ascii(name) ? utf8_name_flag : 0, zip64);
  // A name longer than the format holds is refused before anything is
  // written: the archive stays sound.
  if (opened == ZIP_PARAMERROR) return false;
  bool wrote = opened == ZIP_OK;
  std::vector<char> chunk(copy_chunk_bytes);
  while (wrote && !std::feof(in.get()) && !std::ferror(in.get())) {
    size_t n = std::fread(chunk.data(), 1, chunk.size(), in.get());
    if (n > 0) wrote = zipWriteInFileInZip(handle_, chunk.data(), unsigned(n)) == ZIP_OK;
  }
  // The library holds the entry's last bytes until the entry is closed.
  if (zipCloseFileInZip(handle_) != ZIP_OK) wrote = false;
  if (!wrote) write_failed_ = true;
  return wrote && !std::ferror(in.get());
}
