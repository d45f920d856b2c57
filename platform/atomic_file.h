#pragma once
// Writing a whole file so that a crash or a full disk never leaves half of it:
// the bytes go to a temporary file in the same folder, which is renamed over
// the target only when everything was written and flushed.
#include <string>
#include <string_view>

// True when the target now holds exactly the bytes. On failure the target is
// unchanged and no temporary file is left behind.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// A temporary file beside the target, opened for writing; commit renames it
// over the target. A writer that is destroyed without commit removes it.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The temporary file's path (empty when it could not be made).
  const std::string& temporaryPath() const { return temp_; }
  bool write(std::string_view bytes);
  // Flushes, closes and renames; false (and the temporary file removed) on
  // any failure, including an earlier failed write.
  bool commit();

 private:
  void discard();

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool failed_ = false;
};
