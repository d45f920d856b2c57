#pragma once
// tool::url: a URL or file path cut into its parts, put back together,
// resolved against a base; and the escaping of text for URLs.
#include "core/str.h"
#include "core/wstr.h"

namespace tool {

class url {
 public:
  string source;   // the text parsed, backslashes turned into slashes
  string scheme;   // lower case; "file" for a drive-letter path, "urn" for a URN
  bool slashes = false;  // "//" followed the scheme or began the text
  string host;     // lower case
  int port = 0;    // 0 when none, -1 for an opaque scheme
  int default_port = 0;  // the scheme's own port, 0 when it has none
  string path;
  string anchor;   // after '#'
  string query;    // after '?'
  string user;
  string password;

  url() = default;
  explicit url(const char* text) { parse(text); }

  // Always true.
  bool parse(const char* text);
  // Escapes the text first (UTF-8, a space as %20, '\' as '/').
  bool parse(const char16_t* text);
  void clear();

  // The user and the password are never written.
  string compose(bool path_only = false) const;
  // Completes this relative URL from the base.
  void resolve(const url& base);
  // Drops "." and ".." segments and empty ones.
  void normalize_path();

  bool is_local() const { return !path.is_empty() && (scheme.is_empty() || scheme == "file"); }
  bool is_absolute() const {
    return (scheme == "file" && !path.is_empty()) || port < 0 || (!scheme.is_empty() && !host.is_empty());
  }
  bool has_host_and_port() const { return !host.is_empty() && port != 0; }

  // Pieces of the path. A '/' or '.' in the first place does not count as
  // a separator: the filename of "/f" is "/f", the ext of ".profile" empty.
  string filename() const;
  string dir() const;
  string ext() const;
  string name() const;

  // '%' is kept, so escaped text is not escaped twice.
  static string escape(const char* text, bool space_to_plus = false, bool backslash_to_slash = false);
  // The UTF-8 bytes of the text, escaped as above.
  static string escape(const char16_t* text, bool space_to_plus = false, bool backslash_to_slash = false);
  // "%%" and "%hh" give bytes, read back as UTF-8; '+' stays '+'.
  static wstring unescape(const char* text);
  static bool is_safe_char(int c);
};

// The relative reference resolved against the base, as URL text.
string combine_url(const string& base, const string& relative);
// The same over wide text, through UTF-8 both ways.
wstring combine_url(const wstring& base, const wstring& relative);

}  // namespace tool
