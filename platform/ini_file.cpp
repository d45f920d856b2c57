/*
 * Keeps a settings file as its raw lines and interprets them anew at each lookup, so lines that
 * set() does not touch go back as they were read, apart from line ends. load() and parse() fill
 * lines_; find() turns a section and key into line indexes for get(), has() and set(), and
 * getInt() builds on has() and get(). Those indexes hold only until lines_ next changes. save()
 * hands the result of text() to writeFileAtomically.
 */
#include "platform/ini_file.h"

#include <cstdio>
#include <limits>

#include "platform/atomic_file.h"
#include "platform/read_file.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The name inside a "[name]" line; false for any other line.
bool section_name(std::string_view line, std::string_view& name) {
  line = trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  // The first ']' ends the name and whatever follows is ignored: "[ Video ] x" gives "Video".
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = trim(line.substr(1, close - 1));
  return true;
}

// The key and value of a "key=value" line; false for comments and lines
// without "=" or without a key.
bool key_value(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return false;
  // Splits at the first '=', so a value may hold more of them: "a=b=c" gives key "a" and value
  // "b=c".
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = trim(t.substr(0, eq));
  if (key.empty()) return false;
  value = trim(t.substr(eq + 1));
  // Quotes come off after the trimming, so blanks inside them survive; the size check keeps a lone
  // quote from counting as both ends.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return true;
}

bool has_any(std::string_view s, std::string_view chars) {
  return s.find_first_of(chars) != std::string_view::npos;
}

}  // namespace

bool IniFile::load(const std::string& path) {
  lines_.clear();
  std::string text;
  if (readWholeFile(path, max_file_bytes, text) != ReadStatus::ok) return false;
  parse(text);
  return true;
}

void IniFile::parse(std::string_view text) {
  lines_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Drops the CR of a CRLF ending; text() later ends each line with a plain newline.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    start = end + 1;
  }
}

IniFile::located IniFile::find(std::string_view section, std::string_view key) const {
  located at;
  int count = int(lines_.size());
  for (int i = 0; i < count; ++i) {
    std::string_view name;
    if (section_name(lines_[i], name) && same_name(name, section)) {
      at.section = i;
      break;
    }
  }
  if (at.section < 0) return at;
  int i = at.section + 1;
  for (; i < count; ++i) {
    std::string_view name, k, v;
    if (section_name(lines_[i], name)) break;
    // The scan goes on after a match because at.end is still needed; at.key < 0 keeps a later
    // duplicate from replacing the first.
    if (at.key < 0 && key_value(lines_[i], k, v) && same_name(k, key)) at.key = i;
  }
  at.end = i;
  return at;
}

std::string IniFile::get(std::string_view section, std::string_view key,
                         std::string_view fallback) const {
  located at = find(section, key);
  std::string_view k, v;
  if (at.key < 0 || !key_value(lines_[at.key], k, v)) return std::string(fallback);
  return std::string(v);
}

bool IniFile::has(std::string_view section, std::string_view key) const {
  return find(section, key).key >= 0;
}

// Reading stops at the first character that is no digit: "-12px" gives -12. "99999999999" is held
// at 2^32 and then clamped to 2147483647.
int IniFile::getInt(std::string_view section, std::string_view key, int fallback) const {
  if (!has(section, key)) return fallback;
  std::string v = get(section, key, "");
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (v[i] - '0');
    if (n > (1LL << 32)) n = 1LL << 32;  // saturates long before overflow
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(n);
}

bool IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
  section = trim(section);
  key = trim(key);
  // A ';' in a key is refused too, since a line that starts with one reads back as a comment.
  if (section.empty() || key.empty() || has_any(section, "[]\r\n") || has_any(key, "=[]\r\n;") ||
      has_any(value, "\r\n"))
    return false;
  std::string line = std::string(key) + "=" + std::string(value);
  located at = find(section, key);
  if (at.key >= 0) {
    // The whole line is replaced, so the key takes the caller's spelling and old quotes around the
    // value are not kept.
    lines_[at.key] = line;
  } else if (at.section >= 0) {
    // After the section's last non-empty line, so blank separators stay
    // between sections.
    int pos = at.end;
    while (pos > at.section + 1 && trim(lines_[pos - 1]).empty()) --pos;
    // With the header at 4, "a=1" at 5, a blank line at 6 and at.end 7, pos stops at 6 and the
    // blank line moves down to 7.
    lines_.insert(lines_.begin() + pos, line);
  } else {
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(line);
  }
  return true;
}

std::string IniFile::text() const {
  std::string out;
  for (const std::string& line : lines_) {
    out += line;
    out += '\n';
  }
  return out;
}

bool IniFile::save(const std::string& path) const { return writeFileAtomically(path, text()); }
