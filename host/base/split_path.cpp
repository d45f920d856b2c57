/*
 * Cuts a path into folder, name and extension, which joined again give the original text.
 */
#include "host/base/split_path.h"

PathParts splitPath(const tool::wstring& path) {
  const char16_t* text = path.c_str();
  int n = path.length();
  int name_start = n;
  while (name_start > 0 && text[name_start - 1] != u'/' && text[name_start - 1] != u'\\')
    --name_start;
  // Stays at the end when the name has no dot: "a.b/c" has an empty extension.
  int dot = n;
  for (int i = n - 1; i >= name_start; --i) {
    if (text[i] == u'.') {
      dot = i;
      break;
    }
  }
  PathParts parts;
  parts.folder = tool::wstring(text, name_start);
  parts.name = tool::wstring(text + name_start, dot - name_start);
  parts.extension = tool::wstring(text + dot, n - dot);
  return parts;
}
