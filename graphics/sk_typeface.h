#pragma once
// A font face: one style of one family, read from a font file by path. The
// empty typeface has no file: text measured with it is empty and text drawn
// with it shows nothing. Typefaces are made by the font host (font_host.h)
// and live as long as anything holds a reference; the font host's own
// references keep discovered faces for the rest of the program.
#include <cstdint>
#include <string>

#include "graphics/sk_refcnt.h"

class SkTypeface : public SkRefCnt {
 public:
  enum Style { kNormal = 0, kBold = 1, kItalic = 2, kBoldItalic = 3 };

  SkTypeface(Style style, std::string family, std::string path);

  Style style() const { return fStyle; }
  bool isBold() const { return (fStyle & kBold) != 0; }
  bool isItalic() const { return (fStyle & kItalic) != 0; }
  // Unique among the typefaces of the process, from 1 on.
  uint32_t uniqueID() const { return fID; }
  const std::string& familyName() const { return fFamily; }
  // The font file; empty for the empty typeface.
  const std::string& path() const { return fPath; }
  bool isEmptyTypeface() const { return fPath.empty(); }

  // The best face of the family for the style (the exact style, the style
  // with the italic bit flipped, normal, any); the default family's when no
  // family has that name (compared without regard to ASCII case). One
  // reference is added for the caller. Runs the font discovery first.
  static SkTypeface* CreateFromName(const char* familyName, Style style);
  // The default face with a reference for the caller.
  static SkTypeface* RefDefault();

 private:
  Style fStyle;
  uint32_t fID;
  std::string fFamily;
  std::string fPath;
};
