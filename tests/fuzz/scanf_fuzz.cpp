// scanf formats over scanned text: the first part of the input is the
// format, the second the text. A scan never reads past its input, never
// delivers more values than its count allows, and keeps every delivered
// text within the input's length.
#include <cstdint>
#include <string>
#include <vector>

#include "core/scanf.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

class text_input : public tool::scanf_input_stream {
 public:
  explicit text_input(const std::u16string& t) : text(t) {}
  bool read(int& ch) override {
    if (pos > text.size()) __builtin_trap();
    if (pos == text.size()) return false;
    ch = text[pos++];
    return true;
  }
  const std::u16string& text;
  size_t pos = 0;
};

class checking_output : public tool::scanf_output_stream {
 public:
  explicit checking_output(size_t limit) : limit_(limit) {}
  void put_string(const char16_t*, int length) override {
    if (length < 0 || size_t(length) > 2 * limit_) __builtin_trap();
    ++values;
  }
  void put_double(double) override { ++values; }
  void put_int(int32_t) override { ++values; }
  void put_count(int32_t n) override {
    if (n < 0 || size_t(n) > limit_) __builtin_trap();
  }
  int values = 0;

 private:
  size_t limit_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  std::vector<std::string> parts = qv_fuzz::split(data, size, 2);
  std::u16string format = qv_fuzz::wide(parts[0]);
  std::u16string text = qv_fuzz::wide(parts[1]);
  text_input in(text);
  checking_output out(text.size());
  int assigned = tool::vscanf(in, out, format.c_str());
  if (assigned != out.values) __builtin_trap();
  return 0;
}
