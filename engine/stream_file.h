#pragma once
// Streams over files and opening them by mode letters.
#include <cstdio>

#include "core/wstr.h"
#include "engine/stream.h"

namespace nlv {

class file_stream : public stream {
 public:
  // Takes the open file; name is the path it was opened with.
  file_stream(FILE* file, const char16_t* name, bool writable);
  ~file_stream() override;

  int read_byte() override;
  bool write_byte(tool::byte b) override;
  bool is_output() override { return writable_; }
  bool is_input() override { return !writable_; }
  const char16_t* name() override { return name_.c_str(); }
  bool close() override;
  bool delete_on_close() override { return true; }

 protected:
  void on_rewind() override;

 private:
  FILE* file_;
  tool::wstring name_;
  bool writable_;
};

// The letters u (UTF-16), 8 (UTF-8), a (append), w (write) and b (binary)
// count wherever they stand in mode; anything else is ignored. Null without
// the VM's file permission or when the file cannot be opened. Text and
// binary mode are the same on this system: bytes pass unchanged.
stream* open_file_stream(VM& vm, const char16_t* path, const char16_t* mode);

}  // namespace nlv
