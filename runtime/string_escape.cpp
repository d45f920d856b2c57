// HTML and URL escaping of String. The HTML forms answer the receiver
// itself when there is nothing to change; the URL forms go through UTF-8 in
// both directions, so escaping and then unescaping gives the text back.
#include <string>

#include "core/entities.h"
#include "core/url.h"
#include "core/utf8.h"
#include "engine/native_args.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "runtime/string_class.h"

namespace nlv {

namespace {

bool needs_html_escape(char16_t c) {
  return c < 32 || c == u'<' || c == u'>' || c == u'&' || c == u'"' || c == u'\'';
}

void append_ascii(std::u16string& out, const char* text) {
  while (*text) out.push_back(char16_t(*text++));
}

}  // namespace

value string_html_escape(VM& vm) {
  auto [units, n] = native_args(vm).self_string();
  int32_t first = 0;
  while (first < n && !needs_html_escape(units[first])) ++first;
  if (first == n) return native_args(vm).self();
  std::u16string out(units, size_t(first));
  out.reserve(size_t(n) + 16);
  for (int32_t i = first; i < n; ++i) {
    char16_t c = units[i];
    switch (c) {
      case 9: case 10: case 13: out.push_back(c); break;
      case u'"': append_ascii(out, "&quot;"); break;
      case u'&': append_ascii(out, "&amp;"); break;
      case u'\'': append_ascii(out, "&apos;"); break;
      case u'<': append_ascii(out, "&lt;"); break;
      case u'>': append_ascii(out, "&gt;"); break;
      default:
        if (c >= 32) {
          out.push_back(c);
        } else {
          append_ascii(out, "&#");
          if (c >= 10) out.push_back(char16_t(u'0' + c / 10));
          out.push_back(char16_t(u'0' + c % 10));
          out.push_back(u';');
        }
    }
  }
  return make_string(vm, out.data(), int32_t(out.size()));
}

// An '&' that does not start a known reference ended by ';' stays as it is.
value string_html_unescape(VM& vm) {
  auto [units, n] = native_args(vm).self_string();
  int32_t first = 0;
  while (first < n && units[first] != u'&') ++first;
  if (first == n) return native_args(vm).self();
  std::u16string out(units, size_t(first));
  const char16_t* end = units + n;
  for (const char16_t* p = units + first; p < end;) {
    if (*p != u'&') {
      out.push_back(*p++);
      continue;
    }
    const char16_t* after = p + 1;
    char16_t c = tool::markup::parse_entity(p + 1, end, after);
    if (c) {
      out.push_back(c);
      p = after;
    } else {
      out.push_back(u'&');
      ++p;
    }
  }
  return make_string(vm, out.data(), int32_t(out.size()));
}

value string_url_escape(VM& vm) {
  auto [units, n] = native_args(vm).self_string();
  tool::string escaped = tool::url::escape(std::u16string(units, size_t(n)).c_str(), false, false);
  return make_string_from_utf8(vm, escaped.c_str(), escaped.length());
}

// The %XX bytes are read as UTF-8 straight into UTF-16: no code page stands
// between, so no character is lost.
value string_url_unescape(VM& vm) {
  auto [units, n] = native_args(vm).self_string();
  tool::utf8_from_wide narrow(std::u16string(units, size_t(n)).c_str());
  tool::wstring text = tool::url::unescape(narrow.c_str());
  return make_string(vm, text.c_str(), text.length());
}

}  // namespace nlv
