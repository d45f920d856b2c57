/*
 * Reads manifest text into a Manifest. applyManifestText decodes UTF-8 one character at a time
 * into a line buffer and hands each finished line to apply_line, which splits it at the first
 * colon and stores the value of a known key. Later lines overwrite earlier ones, and fields
 * without a line keep what the caller put there.
 */
#include "host/manifest.h"

#include <cstdint>

namespace {

constexpr int max_line_chars = 2046;

bool is_space(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

tool::wstring trimmed(const tool::wstring& s) {
  int start = 0, end = s.length();
  while (start < end && is_space(s[start])) ++start;
  while (end > start && is_space(s[end - 1])) --end;
  return s.substr(start, end - start);
}

bool contains(const tool::wstring& text, const char16_t* word) { return text.index_of(word) >= 0; }

// One UTF-8 sequence at pos as a code point; a malformed byte is taken as
// the character of that byte.
uint32_t next_char(std::string_view text, size_t& pos) {
  uint8_t c = uint8_t(text[pos]);
  // n is the number of continuation bytes the lead byte asks for. A stray continuation byte, an
  // impossible lead or a sequence cut off by the end of the text is taken as one plain character.
  int n = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
  if (n == 0 || pos + size_t(n) >= text.size()) {
    ++pos;
    return c;
  }
  // The mask keeps the lead byte's payload bits. For C3 A9, n is 1, C3 & 1F gives 3, and 3 << 6 |
  // 29 gives E9.
  uint32_t cp = c & (0x3Fu >> n);
  for (int i = 1; i <= n; ++i) {
    uint8_t t = uint8_t(text[pos + size_t(i)]);
    if ((t & 0xC0) != 0x80) {
      ++pos;
      return c;
    }
    cp = cp << 6 | (t & 0x3Fu);
  }
  static constexpr uint32_t least[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, surrogates and values past U+10FFFF. Only one byte is consumed, so
  // decoding resumes at the very next byte.
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return c;
  }
  pos += size_t(n) + 1;
  return cp;
}

void append_char(tool::wstring& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += char16_t(cp);
  } else {
    // Splits into a surrogate pair: U+1F600 leaves F600, which gives D83D and DE00.
    cp -= 0x10000;
    out += char16_t(0xD800 + (cp >> 10));
    out += char16_t(0xDC00 + (cp & 0x3FF));
  }
}

void apply_line(Manifest& m, const tool::wstring& raw) {
  tool::wstring line = trimmed(raw);
  if (line.is_empty() || line[0] == u'#') return;
  int colon = line.index_of(u':');
  // Only the first colon separates, so a value may itself contain colons.
  if (colon <= 0) return;
  tool::wstring key = trimmed(line.substr(0, colon));
  if (key.is_empty()) return;
  key.to_lower();
  tool::wstring value = trimmed(line.substr(colon + 1));
  if (key == u"main") {
    m.main = value;
    m.hasMain = true;
  } else if (key == u"author") {
    m.author = value;
  } else if (key == u"orientation") {
    m.orientation = manifestOrientation(value, m.orientation);
  } else if (key == u"uses") {
    m.uses = value;
    m.uses.to_lower();
  }
}

}  // namespace

void applyManifestText(Manifest& manifest, std::string_view text) {
  tool::wstring line;
  int chars = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '\n') {
      ++pos;
      apply_line(manifest, line);
      line = tool::wstring();
      chars = 0;
      continue;
    }
    // Tested before a character is added, so a line of exactly 2046 characters followed by a
    // newline is not split. The count is in code points, not UTF-16 units.
    if (chars == max_line_chars) {
      apply_line(manifest, line);
      line = tool::wstring();
      chars = 0;
    }
    append_char(line, next_char(text, pos));
    ++chars;
  }
  // The last line needs no newline at its end.
  if (chars > 0) apply_line(manifest, line);
}

int manifestOrientation(const tool::wstring& value, int current) {
  if (contains(value, u"portrait")) return 0;
  if (!contains(value, u"landscape")) return current;
  return contains(value, u"right") ? 270 : 90;
}

bool usesGroup(const tool::wstring& uses, const char16_t* group) { return contains(uses, group); }
