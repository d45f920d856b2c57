// Byte streams over memory with the raw encoder: one reads the bytes of a
// buffer that outlives it (a whole file read once), the other appends every
// byte written to a caller's string (a file written at once, atomically).
#pragma once

#include <string>
#include <string_view>

#include "core/wstr.h"
#include "engine/stream.h"

namespace nlv {

class memory_i_stream : public stream {
 public:
  memory_i_stream(std::string_view bytes, const char16_t* name) : bytes_(bytes), name_(name ? name : u"") {}

  int read_byte() override { return pos_ < bytes_.size() ? uint8_t(bytes_[pos_++]) : -1; }
  bool is_input() override { return true; }
  const char16_t* name() override { return name_.c_str(); }
  void set_name(const char16_t* n) override { name_ = n ? n : u""; }

 protected:
  void on_rewind() override { pos_ = 0; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
  tool::wstring name_;
};

class memory_o_stream : public stream {
 public:
  explicit memory_o_stream(std::string& out) : out_(out) {}

  bool write_byte(tool::byte b) override {
    out_.push_back(char(b));
    return true;
  }
  bool is_output() override { return true; }

 private:
  std::string& out_;
};

}  // namespace nlv
