#pragma once
// Zipper: writes a new zip archive, one whole file per entry, deflated at
// the default level and stamped with the current UTC time. Paths and entry
// names are UTF-8.
#include <string>
#include <string_view>

class Zipper {
 public:
  // Creates the archive, replacing a file of that name; on failure the
  // zipper is closed from the start.
  explicit Zipper(const std::string& path);
  Zipper(const Zipper&) = delete;
  Zipper& operator=(const Zipper&) = delete;
  // Finishes the archive, so one never closed is still valid.
  virtual ~Zipper() { close(); }

  // Adds the file as one entry: named entry_name with every "\" turned into
  // "/", or, when entry_name is empty, after the file (its last path part).
  // True when the whole file went in. A write into the archive that fails
  // (a full disk) spoils the archive: writeFailed() then answers true.
  bool addFile(const std::string& file, std::string_view entry_name);
  // Writes the central directory and closes the file; false when that or
  // an earlier write into the archive failed, so the archive is broken.
  // Later calls do nothing and answer true.
  bool close();
  bool isClosed() const { return handle_ == nullptr; }
  bool writeFailed() const { return write_failed_; }

 private:
  void* handle_ = nullptr;
  bool write_failed_ = false;
};
