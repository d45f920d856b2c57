// URLs: parsing narrow and wide text, composing, resolving one URL against
// another, path normalising, escaping and unescaping.
#include <cstdint>

#include "core/url.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  auto parts = qv_fuzz::split(data, size, 2);
  tool::url a, b;
  a.parse(parts[0].c_str());
  std::u16string wide = qv_fuzz::wide(parts[1]);
  b.parse(wide.c_str());
  (void)a.compose();
  (void)a.compose(true);
  (void)a.filename();
  (void)a.dir();
  (void)a.ext();
  (void)a.name();
  b.resolve(a);
  b.normalize_path();
  (void)b.compose();
  (void)tool::combine_url(tool::string(parts[0].c_str()), tool::string(parts[1].c_str()));
  (void)tool::url::escape(parts[0].c_str(), true, true);
  (void)tool::url::escape(wide.c_str());
  (void)tool::url::unescape(parts[1].c_str());
  return 0;
}
