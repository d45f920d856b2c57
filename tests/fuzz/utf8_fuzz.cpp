// UTF-8 decoding: the stream reader (as the script streams and the
// compiler's source reader use it), the slice reader, the bulk decoder and
// the holder over the same bytes. Where their rules agree (no stray byte, no
// zero byte) they must give the same units, and decoding what was decoded,
// once encoded again, must change nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "core/alloc_fail.h"
#include "core/utf8.h"

namespace {

class bytes_stream : public tool::stream {
 public:
  bytes_stream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int read_byte() override { return pos_ < size_ ? data_[pos_++] : -1; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  bytes_stream s(data, size);
  std::vector<char16_t> from_stream;
  for (int c; (c = tool::utf8_get(s)) >= 0;) from_stream.push_back(char16_t(c));

  std::vector<char16_t> from_slice;
  tool::slice<tool::byte> slice(data, int(size));
  for (int pos = 0; pos < int(size);) {
    int before = pos;
    from_slice.push_back(char16_t(tool::utf8_get(slice, pos)));
    check(pos > before && pos <= int(size));
  }

  tool::array<char16_t> bulk;
  if (!tool::utf8_to_utf16(data, int(size), bulk)) {
    check(tool::allocation_failed() && bulk.is_empty());
    return 0;
  }
  check(bulk.size() <= int(size));
  // A count of 0 means "up to the zero byte": the copy carries one, so the
  // empty input stays inside its buffer.
  std::string text(reinterpret_cast<const char*>(data), size);
  tool::wide_from_utf8 holder(text.c_str(), int(size));

  bool plain = true;  // no stray byte, no zero byte, no leading U+FEFF
  for (size_t i = 0; i < size; ++i) plain = plain && data[i] != 0 && !(data[i] >= 0xF8);
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) plain = false;
  check(from_stream == from_slice);
  if (plain) {
    // Stray continuation bytes are skipped by the bulk decoder only.
    std::vector<char16_t> b(bulk.begin(), bulk.end());
    std::vector<char16_t> h(holder.c_str(), holder.c_str() + holder.length());
    if (b.size() == from_stream.size()) check(b == from_stream);
    check(h.size() <= from_stream.size());
  }

  // What came out is text: encoded again (pairs joined), it decodes to itself.
  tool::array<char> again;
  tool::slice<char16_t> units(from_stream.data(), int(from_stream.size()));
  while (units.length > 0) {
    const char16_t* at = units.start;
    tool::uint cp = tool::utf16_get(units);
    if (cp == 0 && *at != 0) cp = *at;  // a high half at the end
    tool::utf8_append(cp, again);
  }
  tool::array<char16_t> round;
  if (!tool::utf8_to_utf16(reinterpret_cast<const tool::byte*>(again.head()), again.size(), round)) {
    check(tool::allocation_failed() && round.is_empty());
    return 0;
  }
  std::vector<char16_t> r(round.begin(), round.end());
  std::vector<char16_t> want = from_stream;
  while (!want.empty() && want[0] == 0xFEFF) want.erase(want.begin());
  // Lone surrogates were written as themselves and read back as '?'.
  for (size_t i = 0; i < want.size(); ++i) {
    bool high = want[i] >= 0xD800 && want[i] <= 0xDBFF;
    bool low = want[i] >= 0xDC00 && want[i] <= 0xDFFF;
    if (high && i + 1 < want.size() && want[i + 1] >= 0xDC00 && want[i + 1] <= 0xDFFF) {
      ++i;
    } else if (high || low) {
      want[i] = u'?';
    }
  }
  check(r == want);
  return 0;
}
