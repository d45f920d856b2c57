/*
 * Starts FreeType once; a failed start is remembered, not retried.
 */
#include "graphics/font_library.h"

FT_Library fontLibrary() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  return library;
}
