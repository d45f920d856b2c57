#pragma once
// The console sinks: where every message of the system and the scripts'
// standard output and error go. Characters are written as UTF-8, so the
// log keeps non-ASCII text whole; the log's own 8-bit lines are UTF-8 as
// well (Host::logMessage decodes them), so their bytes come out unchanged.
// Both sinks flush at every line end and on flush(), not per character.
#include <cstdio>

#include "core/wstr.h"
#include "engine/stream.h"

namespace nolvek {

// The log file ("console.txt" in the working folder), created or emptied
// when opened. Without a file every write is refused.
class file_ostream : public nlv::stream {
 public:
  explicit file_ostream(const tool::wstring& path);
  ~file_ostream() override;
  bool is_open() const { return file_ != nullptr; }
  bool write_byte(tool::byte b) override;
  bool put(int ch) override;
  bool is_output() override { return true; }
  const char16_t* name() override { return name_.c_str(); }
  bool close() override;
  void flush();

 private:
  FILE* file_ = nullptr;
  tool::wstring name_;
};

// The process's standard output.
class console : public nlv::stream {
 public:
  console();
  bool write_byte(tool::byte b) override;
  bool put(int ch) override;
  bool is_output() override { return true; }
  const char16_t* name() override { return u"console"; }
  bool close() override;
  void flush();
};

}  // namespace nolvek

// Writes the text character by character and stops at the first character
// the sink refuses; a null sink writes nothing. False when a character was
// refused.
bool writeToStream(nlv::stream* sink, const tool::wstring& text);
