#pragma once
// The application manifest (".app"): UTF-8 text lines of "key: value".
// Lines are trimmed; "#" starts a comment line; a line without ":" or with
// nothing before it is ignored; keys are trimmed and lower-cased, values
// trimmed; unknown keys are ignored and a later key overrides an earlier
// one. A line longer than 2046 characters goes on as the next line.
#include <string_view>

#include "core/wstr.h"

struct Manifest {
  bool hasMain = false;
  tool::wstring main;    // the start-up file, relative to the application folder
  tool::wstring author;
  int orientation = 0;   // 0, 90 or 270
  tool::wstring uses;    // lower-cased
};

// Applies every line of the text to the manifest (which keeps what no line
// changes). Malformed UTF-8 bytes are taken one by one as characters.
void applyManifestText(Manifest& manifest, std::string_view text);

// "portrait" anywhere gives 0; else "landscape" gives 90, and "right" then
// 270; a value with neither word keeps the orientation. Case matters.
int manifestOrientation(const tool::wstring& value, int current);

// True when the (lower-cased) "uses" value allows the module group: its
// name occurs anywhere in the value.
bool usesGroup(const tool::wstring& uses, const char16_t* group);
