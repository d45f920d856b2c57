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
  // True when the whole file went in.
  bool addFile(const std::string& file, std::string_view entry_name);
  // Writes the central directory; later calls do nothing.
  void close();
  bool isClosed() const { return handle_ == nullptr; }

 private:
  void* handle_ = nullptr;
};
