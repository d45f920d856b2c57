// The markup tokenizer: every token of a text in both modes, until the end
// or an error.
#include <cstdint>

#include "core/markup.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

class text_source : public tool::markup::instream<char16_t> {
 public:
  explicit text_source(std::u16string text) : text_(std::move(text)) {}
  char16_t get_char() override { return pos_ < text_.size() ? text_[pos_++] : 0; }

 private:
  std::u16string text_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  bool word_mode = data[0] & 1;
  text_source source(qv_fuzz::wide(std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
  tool::markup::scanner scanner(source);
  // Every token takes at least one character, so this bound is never the
  // reason a valid scan stops; a scanner that loops trips it.
  for (size_t tokens = 0;; ++tokens) {
    if (tokens > 2 * size + 16) __builtin_trap();
    int t = scanner.get_token(word_mode);
    if (t == tool::markup::scanner::TT_EOF || t == tool::markup::scanner::TT_ERROR) break;
    (void)scanner.value();
    (void)scanner.tag_name();
    (void)scanner.attr_name();
  }
  return 0;
}
