#pragma once
// An output stream that collects what is put into UTF-16 text in native
// memory: the String methods that format build their result in one, since
// it touches neither the script heap nor an encoder.
#include <string>

#include "engine/stream.h"

namespace nlv {

class wide_text_stream : public stream {
 public:
  // Characters beyond U+10FFFF have no UTF-16 form and are refused.
  bool put(int ch) override {
    if (ch < 0 || ch > 0x10FFFF) return false;
    if (ch <= 0xFFFF) {
      text.push_back(char16_t(ch));
    } else {
      ch -= 0x10000;
      text.push_back(char16_t(0xD800 + (ch >> 10)));
      text.push_back(char16_t(0xDC00 + (ch & 0x3FF)));
    }
    return true;
  }
  bool is_output() override { return true; }

  std::u16string text;
};

}  // namespace nlv
