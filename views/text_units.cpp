/*
 * Converts text between UTF-8 and UTF-16 and finds character boundaries in UTF-16 units. The two
 * ways into UTF-8, toUtf8 and encode, both write through append, which replaces what is not a
 * scalar value; in the other direction decodeUtf8 has done that before fromUtf8 splits large code
 * points into pairs. The index functions treat a high unit followed by a low one as a single
 * character, and snap gets its answer from unitsBefore. No state is kept between calls.
 */
#include "views/text_units.h"

#include <cstdint>

#include "graphics/font_strike.h"

namespace text_units {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Chooses one to four bytes by the size of the code point, after replacing surrogates and values
// that are too large. U+20AC takes the three-byte branch and becomes E2 82 AC.
void append(std::string& out, uint32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string fromUtf8(const char* text, size_t length) {
  std::u16string out;
  if (!text) return out;
  // decodeUtf8 answers Unicode scalar values only: ill-formed text, a
  // surrogate among it, is U+FFFD already.
  for (uint32_t cp : decodeUtf8(text, length)) {
    if (cp > 0xFFFF) {
      // Taking off 0x10000 leaves 20 bits, ten for each half: U+1F600 becomes 0xF600, which gives
      // D83D and DE00.
      cp -= 0x10000;
      out += char16_t(0xD800 | (cp >> 10));
      out += char16_t(0xDC00 | (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string toUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    // A whole pair is joined and its low half skipped by the extra increment. A half without its
    // partner goes to append alone and comes out as U+FFFD.
    if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
      append(out, 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      append(out, u);
    }
  }
  return out;
}

std::string encode(uint32_t codePoint) {
  std::string out;
  append(out, codePoint);
  return out;
}

size_t snap(const std::u16string& text, long long index) {
  if (index <= 0) return 0;
  if (size_t(index) >= text.size()) return text.size();
  // The index splits a pair when the character ending one unit later is one.
  size_t i = size_t(index);
  // Here i is below the size, so i + 1 is a valid end index. For "a" followed by a pair, index 2
  // asks about the character ending at 3, gets 2, and moves back to 1.
  return unitsBefore(text, i + 1) == 2 ? i - 1 : i;
}

int unitsBefore(const std::u16string& text, size_t index) {
  if (index == 0 || index > text.size()) return index == 0 ? 0 : 1;
  return index >= 2 && isLow(text[index - 1]) && isHigh(text[index - 2]) ? 2 : 1;
}

int unitsAt(const std::u16string& text, size_t index) {
  if (index >= text.size()) return 0;
  return index + 1 < text.size() && isHigh(text[index]) && isLow(text[index + 1]) ? 2 : 1;
}

}  // namespace text_units
