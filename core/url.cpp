// Parsing, composing and resolving of tool::url.
#include "core/url.h"

#include <cstring>

#include "core/array.h"
#include "core/chars.h"

namespace tool {

namespace {

struct scheme_port {
  const char* name;
  int port;
};

// -1 marks an opaque scheme: everything after "name:" is the path.
constexpr scheme_port SCHEMES[] = {
    {"ftp", 21}, {"gopher", 70}, {"http", 80}, {"https", 443}, {"socks", 1080}, {"svn", 3690}, {"data", -1},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_scheme_char(char c) { return is_alpha(c) || is_decimal_digit(c) || c == '-' || c == '+' || c == '.'; }

// Only the text is lowered, so prefix must be lower case. A shorter text ends the comparison at
// its terminator.
bool starts_with_ignore_case(const char* p, const char* prefix) {
  for (; *prefix; ++p, ++prefix)
    if (lower(*p) != *prefix) return false;
  return true;
}

const scheme_port* find_scheme(const string& name, bool ignore_case) {
  for (const scheme_port& s : SCHEMES)
    if (name.equals(s.name, ignore_case)) return &s;
  return nullptr;
}

string text_of(const char* s, const char* e) { return string(slice<char>(s, e)); }

// Gives e, not null, when c is absent, so callers can use the result directly as the end of a
// part.
const char* find(const char* s, const char* e, char c) {
  if (s >= e) return e;
  const void* hit = memchr(s, c, size_t(e - s));
  return hit ? static_cast<const char*>(hit) : e;
}

// Digits only; anything else, or none, reads as 0. Saturates rather than
// wrapping on absurdly long numbers.
int read_port(const char* s, const char* e) {
  // 64 bits have room for INT32_MAX * 10 + 9, so the clamp comes before any overflow:
  // "99999999999" reads as 2147483647.
  int64_t n = 0;
  for (; s < e && is_decimal_digit(*s); ++s)
    if ((n = n * 10 + (*s - '0')) > INT32_MAX) n = INT32_MAX;
  return int(n);
}

}  // namespace

// Every field has to be reset here, since parse() sets just those that the text contains.
void url::clear() {
  source.clear();
  scheme.clear();
  slashes = false;
  host.clear();
  port = 0;
  default_port = 0;
  path.clear();
  anchor.clear();
  query.clear();
  user.clear();
  password.clear();
}

bool url::parse(const char16_t* text) { return parse(escape(text, false, true).c_str()); }

bool url::parse(const char* text) {
  clear();
  source = text ? text : "";
  source.replace('\\', '/');
  const string work = source;  // the parts point into this copy
  const char* p = work.c_str();
  const char* e = p + work.length();

  if (starts_with_ignore_case(p, "urn:")) {
    scheme = "urn";
    path = text_of(p + 4, e);
    return true;
  }
  if (starts_with_ignore_case(p, "url:")) p += 4;

  // Cleared for file paths, where a '?' belongs to the name; an anchor is still cut off them.
  bool query_allowed = true;
  const char* q = p;
  while (q < e && is_scheme_char(*q)) ++q;
  if (q < e && *q == ':') {
    if (q - p == 1) {
      // A drive letter: the whole text is a path.
      scheme = "file";
      query_allowed = false;
      goto path;
    }
    scheme = text_of(p, q);
    scheme.to_lower();
    // Both are set together, so that compose() can tell a port written in the text from the
    // scheme's own.
    if (const scheme_port* s = find_scheme(scheme, false)) port = default_port = s->port;
    p = q + 1;
    // An opaque scheme has no host, query or anchor: "data:a,b#c" keeps the whole of "a,b#c" as
    // its path.
    if (port == -1) {
      path = text_of(p, e);
      return true;
    }
  }

  if (e - p >= 2 && p[0] == '/' && p[1] == '/') {
    p += 2;
    slashes = true;
    if (scheme == "file") {
      // "file:///c:/x" is the path "c:/x" and "file://///srv/x" the share
      // "//srv/x"; "file:///home/x" keeps its root, as a path here must.
      int n = 0;
      while (p + n < e && p[n] == '/') ++n;
      if (n == 3 || (n == 1 && e - p >= 3 && is_alpha(p[1]) && p[2] == ':')) ++p;
      query_allowed = false;
      goto path;
    }
    const char* end = find(p, e, '/');
    // The search stops at end, so an '@' in the path makes no user. "u:p@h:81/x" gives user "u",
    // password "p", host "h" and port 81.
    const char* at = find(p, end, '@');
    const char* host_start = p;
    if (at < end) {
      const char* colon = find(p, at, ':');
      user = text_of(p, colon);
      if (colon < at) password = text_of(colon + 1, at);
      // The host starts past the '@', so the colon between user and password is not taken for the
      // one before the port.
      host_start = at + 1;
    }
    const char* colon = find(host_start, end, ':');
    host = text_of(host_start, colon);
    if (colon < end) port = read_port(colon + 1, end);
    if (end == e) {
      // No query or anchor is looked for here: "http://h?q" has the host "h?q".
      if (scheme == "http" || scheme == "https" || scheme == "ftp") path = "/";
      goto finish;
    }
    p = end;
  }

path:
  if (query_allowed) {
    const char* mark = find(p, e, '?');
    if (mark < e) {
      query = text_of(mark + 1, e);
      e = mark;
    }
  }
  if (const char* hash = find(p, e, '#'); hash < e) {
    anchor = text_of(hash + 1, e);
    e = hash;
  }
  path = text_of(p, e);

finish:
  host.to_lower();
  if (port == 0)
    if (const scheme_port* s = find_scheme(scheme, true)) port = s->port;
  return true;
}

string url::compose(bool path_only) const {
  string out;
  if (!path_only) {
    if (is_absolute()) {
      if (!scheme.is_empty()) {
        out += scheme;
        out += ':';
      }
      if (has_host_and_port() || slashes) out += "//";
      out += host;
      // A port differing from the scheme's own is written, also for schemes
      // without one of their own.
      if (port > 0 && port != default_port) out += string::format(":%d", port);
      // resolve() can leave the path "c" when the base path is "/b", whose dir() is empty; without
      // this slash it would run into the host.
      if (path[0] != '/' && has_host_and_port()) out += '/';
    } else if (is_local()) {
      // Just a path without a scheme comes here: with the scheme "file" and a path, is_absolute()
      // already holds.
      out += "file://";
    } else if (!scheme.is_empty()) {
      // Schemes without a host, such as "urn:a:b" or "mailto:x", are put back together here.
      out += scheme;
      out += ':';
    }
  }
  out += path;
  if (!anchor.is_empty()) {
    out += '#';
    out += anchor;
  }
  if (!query.is_empty()) {
    out += '?';
    out += query;
  }
  return out;
}

// Each ".." takes away the last segment kept, and is itself dropped when none is left:
// "/a/./b/../c/" becomes "/a/c/" and "/../x" becomes "/x".
void url::normalize_path() {
  if (path.is_empty()) return;
  bool rooted = path[0] == '/';
  bool trailing = path.length() > 1 && path[path.length() - 1] == '/';

  // The slices point into path, so path must not change until out is complete.
  array<slice<char>> taken;
  const char* p = path.c_str();
  const char* e = p + path.length();
  while (p <= e) {
    const char* end = find(p, e, '/');
    slice<char> seg(p, end);
    if (seg.length == 2 && p[0] == '.' && p[1] == '.') {
      if (!taken.is_empty()) taken.truncate(taken.size() - 1);
    } else if (seg.length > 0 && !(seg.length == 1 && p[0] == '.')) {
      taken.push_or_throw(seg);
    }
    p = end + 1;
  }

  string out;
  if (rooted) out += '/';
  for (int i = 0; i < taken.size(); ++i) {
    if (i) out += '/';
    out.append(taken[i].start, taken[i].length);
  }
  // "/a/../" is "/", not "//".
  if (trailing && !taken.is_empty()) out += '/';
  path = out;
}

void url::resolve(const url& base) {
  if (is_absolute()) return;
  // A reference with a scheme of its own that differs from the base's, such as "mailto:x", is not
  // relative to it and stays as it is.
  if (!scheme.is_empty() && scheme != base.scheme) return;
  scheme = base.scheme;
  host = base.host;
  port = base.port;
  default_port = base.default_port;
  if (path.is_empty())
    path = base.dir();
  else if (path[0] != '/')
    path = base.dir() + path;
  normalize_path();
}

string url::filename() const {
  int i = path.last_index_of('/');
  return i > 0 ? path.substr(i + 1) : path;
}

string url::dir() const {
  int i = path.last_index_of('/');
  return i > 0 ? path.substr(0, i + 1) : string();
}

string url::ext() const {
  string f = filename();
  int i = f.last_index_of('.');
  return i > 0 ? f.substr(i + 1) : string();
}

// Cuts at the last dot, as ext() does: "/a/b.tar.gz" gives "b.tar" here and "gz" there, while
// ".profile" stays whole.
string url::name() const {
  string f = filename();
  int i = f.last_index_of('.');
  return i > 0 ? f.substr(0, i) : f;
}

string combine_url(const string& base, const string& relative) {
  url r(relative.c_str());
  url b(base.c_str());
  r.resolve(b);
  return r.compose();
}

wstring combine_url(const wstring& base, const wstring& relative) {
  // Paths on this system are UTF-8; widening the result byte by byte would
  // garble every name outside ASCII.
  string out = combine_url(base.utf8(), relative.utf8());
  return wstring::from_utf8(out.c_str(), out.length());
}

}  // namespace tool
