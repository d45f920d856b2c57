// Regular expressions: a pattern compiled with flags, run over a text
// (first match, the sequence of global matches, every match) and a
// substitution template filled from the last match.
#include <cstdint>

#include "core/regexp.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  int flags = data[0];
  auto parts = qv_fuzz::split(data + 1, size - 1, 3);
  std::u16string pattern = qv_fuzz::wide(parts[0]);
  std::u16string text = qv_fuzz::wide(parts[1]);
  std::u16string tmpl = qv_fuzz::wide(parts[2]);
  tool::regexp re;
  if (!re.compile(pattern.c_str(), flags & 1, flags & 2)) return 0;
  tool::wstring input(text.data(), int(text.size()));
  if (re.exec(input)) {
    (void)re.substitute(tool::slice<char16_t>(tmpl.data(), int(tmpl.size())));
    for (int i = 0; i < 64 && re.global() && re.exec(); ++i) {
      for (int k = 0; k < re.match_count(); ++k) (void)re.match_text(k);
    }
  }
  (void)re.exec_all(input);
  return 0;
}
