/*
 * Checks the url type from parsing to escaping, mostly with tables of rows run in a loop. Parsing
 * cuts a text into public fields, compose joins them again, and combine_url resolves a relative
 * text against a base. The tests of path handling set the path field directly, so they do not
 * depend on parsing. A failing row prints its input, which tells it apart from its neighbours.
 */
#include "core/url.h"

#include <gtest/gtest.h>

namespace qvtest {

using tool::string;
using tool::url;
using tool::wstring;

namespace {

// One text and what each field must hold after parsing. An absent part is expected as an empty
// string, not null, because EXPECT_STREQ tells the two apart.
struct parsed {
  const char* text;
  const char* scheme;
  bool slashes;
  const char* host;
  // The port given in the text, else the default. An empty or non-numeric one, as in "h:" or
  // "h:abc", falls back to the default as well.
  int port;
  // The port that belongs to the scheme, such as 80 for http. It is 0 for foo, file and urn, and
  // -1 for data.
  int default_port;
  const char* path;
  const char* query;
  // A question mark ends the anchor: "/a#b?c" gives anchor "b" and query "c".
  const char* anchor;
  const char* user;
  const char* password;
};

std::u16string wide(const wstring& w) { return std::u16string(w.c_str(), size_t(w.length())); }

}  // namespace

TEST(Url, ParseCutsTheParts) {
  const parsed rows[] = {
      {"http://U:P@Host:8080/a/b.html?x=1#top", "http", true, "host", 8080, 80, "/a/b.html", "x=1#top", "", "U", "P"},
      {"http://h/a#b?c", "http", true, "h", 80, 80, "/a", "c", "b", "", ""},
      {"http://h", "http", true, "h", 80, 80, "/", "", "", "", ""},
      {"http://h?q", "http", true, "h?q", 80, 80, "/", "", "", "", ""},
      {"HTTPS://h", "https", true, "h", 443, 443, "/", "", "", "", ""},
      {"svn://h", "svn", true, "h", 3690, 3690, "", "", "", "", ""},
      {"foo://h:99/x", "foo", true, "h", 99, 0, "/x", "", "", "", ""},
      {"http://h:/x", "http", true, "h", 80, 80, "/x", "", "", "", ""},
      {"http://h:abc/x", "http", true, "h", 80, 80, "/x", "", "", "", ""},
      {"ftp://me@h/f", "ftp", true, "h", 21, 21, "/f", "", "", "me", ""},
      {"url:http://h/x", "http", true, "h", 80, 80, "/x", "", "", "", ""},
      {"c:\\dir\\f.txt", "file", false, "", 0, 0, "c:/dir/f.txt", "", "", "", ""},
      {"c:/dir/f?.txt#a", "file", false, "", 0, 0, "c:/dir/f?.txt", "", "a", "", ""},
      {"file:///c:/x", "file", true, "", 0, 0, "c:/x", "", "", "", ""},
      {"file:////srv/x", "file", true, "", 0, 0, "//srv/x", "", "", "", ""},
      {"file://///srv/x", "file", true, "", 0, 0, "//srv/x", "", "", "", ""},
      {"file:///home/u/x?y", "file", true, "", 0, 0, "/home/u/x?y", "", "", "", ""},
      {"data:text/plain,abc", "data", false, "", -1, -1, "text/plain,abc", "", "", "", ""},
      {"urn:isbn:123", "urn", false, "", 0, 0, "isbn:123", "", "", "", ""},
      {"URN:x?y#z", "urn", false, "", 0, 0, "x?y#z", "", "", "", ""},
      {"../img/p.png", "", false, "", 0, 0, "../img/p.png", "", "", "", ""},
      {"dir/x?a=1", "", false, "", 0, 0, "dir/x", "a=1", "", "", ""},
      {"", "", false, "", 0, 0, "", "", "", "", ""},
  };
  for (const parsed& r : rows) {
    SCOPED_TRACE(r.text);
    url u(r.text);
    EXPECT_STREQ(u.scheme.c_str(), r.scheme);
    EXPECT_EQ(u.slashes, r.slashes);
    EXPECT_STREQ(u.host.c_str(), r.host);
    EXPECT_EQ(u.port, r.port);
    EXPECT_EQ(u.default_port, r.default_port);
    EXPECT_STREQ(u.path.c_str(), r.path);
    EXPECT_STREQ(u.query.c_str(), r.query);
    EXPECT_STREQ(u.anchor.c_str(), r.anchor);
    EXPECT_STREQ(u.user.c_str(), r.user);
    EXPECT_STREQ(u.password.c_str(), r.password);
  }
}

TEST(Url, SourceKeepsTheTextWithSlashes) {
  url u("c:\\a\\b");
  EXPECT_STREQ(u.source.c_str(), "c:/a/b");
  // Parsing again on a used object must replace what the first text left behind.
  u.parse("http://x/");
  EXPECT_STREQ(u.source.c_str(), "http://x/");
  u.clear();
  EXPECT_TRUE(u.source.is_empty());
  EXPECT_EQ(u.port, 0);
  EXPECT_FALSE(u.slashes);
}

TEST(Url, ParseWideEscapesFirst) {
  url u;
  // Escaping comes before cutting: the space becomes %20, the backslash a slash, and U+00E9 its
  // two UTF-8 bytes, C3 and A9.
  EXPECT_TRUE(u.parse(u"http://h/a b\\c\u00e9"));
  EXPECT_STREQ(u.path.c_str(), "/a%20b/c%C3%A9");
}

TEST(Url, ComposeWritesTheUrlBack) {
  struct row {
    const char* text;
    // User and password are not written back, and a port equal to the scheme's default is dropped,
    // as 443 is for https. Query and anchor keep the order they had in the text.
    const char* composed;
    // The result of compose(true), which leaves out scheme, host and port but keeps query and
    // anchor.
    const char* path_only;
  } rows[] = {
      {"http://U:P@Host:8080/a/b.html?x=1#top", "http://host:8080/a/b.html?x=1#top", "/a/b.html?x=1#top"},
      {"http://h", "http://h/", "/"},
      {"https://h:443/x", "https://h/x", "/x"},
      {"http://h/a#b?c", "http://h/a#b?c", "/a#b?c"},
      // A port given for a scheme of no port of its own is kept.
      {"foo://h:99/x", "foo://h:99/x", "/x"},
      {"foo://h/x", "foo://h/x", "/x"},
      {"c:\\dir\\f.txt", "file:c:/dir/f.txt", "c:/dir/f.txt"},
      {"file:///home/u/x", "file:///home/u/x", "/home/u/x"},
      {"data:text/plain,abc", "data:text/plain,abc", "text/plain,abc"},
      {"urn:isbn:123", "urn:isbn:123", "isbn:123"},
      {"dir/x", "file://dir/x", "dir/x"},
      {"mailto:a@b", "mailto:a@b", "a@b"},
  };
  for (const row& r : rows) {
    url u(r.text);
    EXPECT_STREQ(u.compose().c_str(), r.composed) << r.text;
    EXPECT_STREQ(u.compose(true).c_str(), r.path_only) << r.text;
  }
}

TEST(Url, Predicates) {
  EXPECT_TRUE(url("data:x").is_absolute());
  EXPECT_TRUE(url("c:/x").is_absolute());
  EXPECT_TRUE(url("http://h").is_absolute());
  EXPECT_FALSE(url("/x").is_absolute());
  // A scheme alone is not enough to be absolute.
  EXPECT_FALSE(url("mailto:a").is_absolute());
  // Local and absolute are separate questions: "/x" is only local, while "c:/x" is both.
  EXPECT_TRUE(url("/x").is_local());
  EXPECT_TRUE(url("c:/x").is_local());
  EXPECT_FALSE(url("http://h/x").is_local());
  EXPECT_FALSE(url("").is_local());
  EXPECT_TRUE(url("http://h").has_host_and_port());
  // The scheme foo has no default port and the text gives none, so the pair is incomplete.
  EXPECT_FALSE(url("foo://h/x").has_host_and_port());
}

TEST(Url, NormalizePath) {
  // A "." is dropped and a ".." removes the piece before it, so /a/./b/../c/ becomes /a/c/. A ".."
  // with nothing left to remove is dropped too, which turns /../../a into /a.
  struct row {
    const char* in;
    const char* out;
  } rows[] = {
      {"/a/./b/../c/", "/a/c/"}, {"../x", "x"}, {"a/..", ""},     {"a//b", "a/b"}, {"/", "/"},
      {"/a/../", "/"},           {"./", ""},    {"a/b/", "a/b/"}, {"", ""},        {"/../../a", "/a"},
  };
  for (const row& r : rows) {
    url u;
    u.path = r.in;
    u.normalize_path();
    EXPECT_STREQ(u.path.c_str(), r.out) << r.in;
  }
}

TEST(Url, PathPieces) {
  struct row {
    const char* path;
    const char* filename;
    // Keeps its closing slash, so dir followed by filename gives the path again.
    const char* dir;
    // Taken after the last dot of the filename, so a.tar.gz gives gz. A dot that opens the
    // filename starts no extension, and one in a directory, as in d.x/f, does not count.
    const char* ext;
    const char* name;
  } rows[] = {
      {"/f", "/f", "", "", "/f"},
      {"/d/f.txt", "f.txt", "/d/", "txt", "f"},
      {"dir/.profile", ".profile", "dir/", "", ".profile"},
      {"a.tar.gz", "a.tar.gz", "", "gz", "a.tar"},
      {"d.x/f", "f", "d.x/", "", "f"},
      {"", "", "", "", ""},
  };
  for (const row& r : rows) {
    url u;
    u.path = r.path;
    EXPECT_STREQ(u.filename().c_str(), r.filename) << r.path;
    EXPECT_STREQ(u.dir().c_str(), r.dir) << r.path;
    EXPECT_STREQ(u.ext().c_str(), r.ext) << r.path;
    EXPECT_STREQ(u.name().c_str(), r.name) << r.path;
  }
}

TEST(Url, CombineResolvesAgainstTheBase) {
  // What follows the last slash of the base is dropped before the relative path is added:
  // /dir/page.html with ../img/p.png becomes /dir/../img/p.png and then /img/p.png. A relative
  // text with a scheme of its own replaces the base altogether, and a base without a scheme comes
  // out as a file url.
  struct row {
    const char* base;
    const char* relative;
    const char* out;
  } rows[] = {
      {"http://h/dir/page.html", "../img/p.png", "http://h/img/p.png"},
      {"http://h/dir/page.html", "/root.txt", "http://h/root.txt"},
      {"http://h/dir/page.html", "ftp://other/f", "ftp://other/f"},
      {"http://h/dir/page.html", "", "http://h/dir/"},
      {"http://h:8080/d/", "x", "http://h:8080/d/x"},
      {"foo://h:99/d/", "x", "foo://h:99/d/x"},
      {"dir/", "x", "file://dir/x"},
      {"c:/apps/main", "lib", "file:c:/apps/lib"},
      {"/home/u/app/main.qv", "lib/x.qv", "file:///home/u/app/lib/x.qv"},
      {"http://h/a/b", "mailto:x", "mailto:x"},
  };
  for (const row& r : rows)
    EXPECT_STREQ(tool::combine_url(string(r.base), string(r.relative)).c_str(), r.out)
        << r.base << " + " << r.relative;
}

TEST(Url, CombineWideKeepsNonAsciiNames) {
  // The wide form must leave these letters as they are, not as percent escapes.
  wstring out = tool::combine_url(wstring(u"/home/\u00e9t\u00e9/main.qv"), wstring(u"\u4e2d.qv"));
  EXPECT_EQ(wide(out), u"file:///home/\u00e9t\u00e9/\u4e2d.qv");
}

TEST(Url, Escape) {
  struct row {
    const char* in;
    // Writes a space as "+". A real plus must then become %2B, or the two could not be told apart.
    bool plus;
    // Turns a backslash into a slash, where it would otherwise become %5C.
    bool slash;
    const char* out;
  } rows[] = {
      {"a b", true, false, "a+b"},
      {"a b", false, false, "a%20b"},
      {"a+b", false, false, "a+b"},
      {"a+b", true, false, "a%2Bb"},
      {"50%", false, false, "50%"},
      {"a\\b", false, true, "a/b"},
      {"a\\b", false, false, "a%5Cb"},
      {"/:$-_.!*'(),?&=@#%", false, false, "/:$-_.!*'(),?&=@#%"},
      {"<\"\x7f\xff>", false, false, "%3C%22%7F%FF%3E"},
      {"", false, false, ""},
  };
  for (const row& r : rows) EXPECT_STREQ(url::escape(r.in, r.plus, r.slash).c_str(), r.out) << r.in;
  // The cast picks the narrow overload, since a bare nullptr would fit the wide one as well.
  EXPECT_STREQ(url::escape(static_cast<const char*>(nullptr)).c_str(), "");
}

TEST(Url, EscapeWideUsesUtf8) {
  EXPECT_STREQ(url::escape(u"\u00e9").c_str(), "%C3%A9");
  EXPECT_STREQ(url::escape(u"\u20ac x", true).c_str(), "%E2%82%AC+x");
  // A pair is one four-byte character; a lone surrogate keeps its own form.
  EXPECT_STREQ(url::escape(u"\U0001F600").c_str(), "%F0%9F%98%80");
  const char16_t lone[] = {0xD800, u'a', 0};
  EXPECT_STREQ(url::escape(lone).c_str(), "%ED%A0%80a");
}

TEST(Url, Unescape) {
  // The escapes are turned into bytes first and the bytes are then read as UTF-8, so %C3%A9 gives
  // one unit. A percent sign with too little after it stays as text, and "+" is not turned back
  // into a space.
  struct row {
    const char* in;
    std::u16string out;
  } rows[] = {
      {"%C3%A9", u"\u00e9"},
      {"a+b", u"a+b"},
      {"100%%", u"100%"},
      {"%41%4a%4A", u"AJJ"},
      {"%F0%9F%98%80", u"\U0001F600"},
      {"%4G", u"\u0004"},  // read up to the first non-digit
      {"%", u"%"},
      {"a%4", u"a%4"},
      {"", u""},
  };
  for (const row& r : rows) EXPECT_EQ(wide(url::unescape(r.in)), r.out) << r.in;
  EXPECT_EQ(wide(url::unescape(url::escape(u"x \u00e9\U0001F600/?").c_str())), u"x \u00e9\U0001F600/?");
}

}  // namespace qvtest
