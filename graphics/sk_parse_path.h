#pragma once
// SVG path data (the "d" attribute) to an SkPath. Reads the commands
// M L H V C S Q T A Z in both cases with implicit repeats, numbers with
// signs, fractions and exponents, and blanks or commas between them. Data
// that is not path data, numbers or points that are not finite floats, and texts longer than
// kMaxSvgPathText bytes are refused. Empty or blank data is an empty path.
#include <cstddef>

#include "graphics/sk_path.h"

class SkParsePath {
 public:
  static constexpr size_t kMaxSvgPathText = size_t(1) << 20;

  // False (and *path unspecified) when the text does not parse.
  static bool FromSVGString(const char* text, size_t length, SkPath* path);
};
