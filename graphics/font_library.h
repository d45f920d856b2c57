#pragma once
// The process's one FreeType library, made on first use; null when
// FreeType cannot start. Window thread only, like all text work.
#include <ft2build.h>
#include FT_FREETYPE_H

FT_Library fontLibrary();
