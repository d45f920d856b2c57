/*
 * Finds TrueType files in the configured folders, files each under its family and style, and
 * answers typeface requests from that table. The family listing and both typeface factories start
 * with scanFontFolders, which does its work only while no default face is set. All state sits in
 * one object that configureFontHost replaces whole. Faces record just the path of their file; the
 * FreeType face opened to read the names is closed again at once.
 */
#include "graphics/font_host.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <atomic>

#include "core/folder_item.h"
#include "core/folder_scan.h"
#include "core/utf8.h"
#include "graphics/font_library.h"

const char* const kDefaultFontList =
    "freesans-r.ttf freesans.ttf freesansbold.ttf freesansoblique.ttf freesansboldoblique.ttf "
    "freeserif.ttf freeserifbold.ttf freeserifitalic.ttf freeserifbolditalic.ttf "
    "freemono.ttf freemonobold.ttf freemonooblique.ttf freemonoboldoblique.ttf";
const char* const kSystemFontFolder = "/usr/share/fonts/truetype/freefont";

namespace {

// Not reset by configureFontHost, so a face made after a new configuration does not share an id,
// and with it a cached strike, with an earlier one.
std::atomic<uint32_t> gNextID{1};

struct family {
  std::string name;
  // Indexed by the style bits, bold and italic together giving four slots; a null slot is a style
  // the family lacks.
  std::array<sk_sp<SkTypeface>, 4> faces;
};

struct font_host_state {
  font_sources sources{{}, {}, {}, nullptr, kSystemFontFolder};
  std::vector<family> families;  // in creation order; the list's head is the last
  sk_sp<SkTypeface> default_face;
};

// A function-local static is built on first use, so callers do not depend on the order in which
// files initialise their globals.
font_host_state& host() {
  static font_host_state state;
  return state;
}

std::string lower(std::string_view s) {
  std::string r(s);
  // Only ASCII letters change; the bytes of longer UTF-8 sequences pass through untouched.
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

bool sameName(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// The pointer leads into the families vector, so adding a family may invalidate it.
family* findFamily(std::string_view name) {
  for (auto& f : host().families)
    if (sameName(f.name, name)) return &f;
  return nullptr;
}

class ttf_lister : public tool::filesystem::scan_callback_w {
 public:
  std::vector<std::string> names;
  bool on_entry(const tool::wstring& name, uint32_t flags) override {
    if (flags & tool::filesystem::directory) return true;
    tool::utf8_from_wide narrow(name);
    std::string n(narrow.c_str(), size_t(narrow.length()));
    // The length test leaves out a file named just ".ttf".
    if (n.size() > 4 && lower(n.substr(n.size() - 4)) == ".ttf") names.push_back(std::move(n));
    return true;
  }
};

std::vector<std::string> ttfFiles(const std::string& folder) {
  ttf_lister lister;
  std::string pattern = folder + "/*";
  tool::wide_from_utf8 wide(pattern.c_str());
  tool::filesystem::scan(wide.c_str(), &lister);
  // Since the first file filed for a style wins, the sort makes the winner independent of the
  // order in which the folder lists its files. The byte-order tie-break settles names such as
  // "A.ttf" and "a.ttf".
  std::sort(lister.names.begin(), lister.names.end(), [](const std::string& a, const std::string& b) {
    std::string la = lower(a), lb = lower(b);
    return la != lb ? la < lb : a < b;
  });
  return lister.names;
}

// The comparison is exact: entriesOf has lower-cased the entries, and the caller must lower-case
// the key.
bool wanted(const std::vector<std::string>& entries, const std::string& key) {
  return std::find(entries.begin(), entries.end(), key) != entries.end();
}

// Files the face under its family; false when the file cannot be read or
// the family already has a face of that style.
bool registerFile(const std::string& path) {
  FT_Library lib = fontLibrary();
  FT_Face face = nullptr;
  if (!lib || FT_New_Face(lib, path.c_str(), 0, &face) != 0) return false;
  // Copied before FT_Done_Face, which frees the string that family_name points to.
  std::string name = face->family_name ? face->family_name : "";
  int style = ((face->style_flags & FT_STYLE_FLAG_BOLD) ? SkTypeface::kBold : 0) |
              ((face->style_flags & FT_STYLE_FLAG_ITALIC) ? SkTypeface::kItalic : 0);
  FT_Done_Face(face);
  if (name.empty()) return false;
  family* fam = findFamily(name);
  if (!fam) {
    host().families.push_back(family{name, {}});
    // Taken afresh from the vector, because push_back may have moved the families. The new
    // family's slots are all empty, so the face is filed below and no family stays without one.
    fam = &host().families.back();
  }
  if (fam->faces[size_t(style)]) return false;
  fam->faces[size_t(style)] = sk_sp<SkTypeface>(new SkTypeface(SkTypeface::Style(style), name, path));
  return true;
}

// Bold italic falls back to bold, then normal, then the first filled slot; normal falls back to
// italic before the others. Null comes back only for a family without faces. No reference is
// added: callers that hand the face out must add one.
SkTypeface* bestFace(const family& fam, int style) {
  for (int s : {style, style ^ SkTypeface::kItalic, int(SkTypeface::kNormal)})
    if (fam.faces[size_t(s)]) return fam.faces[size_t(s)].get();
  for (const auto& f : fam.faces)
    if (f) return f.get();
  return nullptr;
}

}  // namespace

SkTypeface::SkTypeface(Style style, std::string family, std::string path)
    : fStyle(style), fID(gNextID.fetch_add(1)), fFamily(std::move(family)), fPath(std::move(path)) {}

void configureFontHost(font_sources sources) {
  // Dropping the old state releases the host's references and clears the default face, which lets
  // the next request scan again.
  host() = font_host_state{};
  host().sources = std::move(sources);
}

void fontHostWarn(std::string_view line) {
  if (host().sources.warn) host().sources.warn(line);
}

namespace {

// Splits on spaces and tabs; runs of blanks give no empty entries. Slashes become backslashes to
// match the keys built for application files: "Skin/A.ttf  b.ttf" gives "skin\a.ttf" and "b.ttf".
std::vector<std::string> entriesOf(std::string_view fontList) {
  std::vector<std::string> entries;
  std::string list = lower(fontList);
  for (size_t i = 0; i < list.size();) {
    size_t end = list.find_first_of(" \t", i);
    if (end == std::string::npos) end = list.size();
    if (end > i) {
      std::string e = list.substr(i, end - i);
      std::replace(e.begin(), e.end(), '/', '\\');
      entries.push_back(std::move(e));
    }
    i = end + 1;
  }
  return entries;
}

}  // namespace

void scanFontFolders() {
  font_host_state& h = host();
  if (h.default_face) return;
  std::vector<std::string> entries = entriesOf(h.sources.font_list);
  for (const std::string& folder : h.sources.library_folders) {
    if (folder.empty()) continue;
    for (const std::string& file : ttfFiles(folder))
      if (wanted(entries, lower(file))) registerFile(folder + "/" + file);
  }
  if (!h.sources.app_folder.empty()) {
    std::string app = h.sources.app_folder;
    while (!app.empty() && app.back() == '/') app.pop_back();
    // With no slash in the path, find_last_of gives npos, and adding 1 wraps to 0, so the whole
    // string is the name. "/apps/MySkin/" gives "myskin", and its file "A.ttf" is looked up as
    // "myskin\a.ttf". A path of slashes alone leaves an empty name and is skipped.
    std::string appName = lower(app.substr(app.find_last_of('/') + 1));
    if (!appName.empty())
      for (const std::string& file : ttfFiles(app))
        if (wanted(entries, appName + "\\" + lower(file))) registerFile(app + "/" + file);
  }
  if (!h.sources.system_folder.empty()) {
    // This pass matches against the built-in list, not the configured one. Running last, it cannot
    // displace a face already filed, as registerFile refuses a taken style.
    std::vector<std::string> names = entriesOf(kDefaultFontList);
    for (const std::string& file : ttfFiles(h.sources.system_folder))
      if (wanted(names, lower(file))) registerFile(h.sources.system_folder + "/" + file);
  }
  // A scan that ran out of memory part way is made again by the next call:
  // the faces it had filed count, though they are not filed twice.
  if (h.families.empty()) {
    // This also guarantees that families.back() below exists and yields a face.
    h.families.push_back(family{"", {}});
    h.families.back().faces[0] = sk_sp<SkTypeface>(new SkTypeface(SkTypeface::kNormal, "", ""));
  }
  SkTypeface* def = nullptr;
  for (const char* name : {"FreeSans", "FreeSerif", "FreeMono"})
    if (family* f = findFamily(name)) {
      // The search stops at the first family that exists, even without a normal face: a FreeSans
      // with only a bold file makes that bold face the default.
      def = bestFace(*f, SkTypeface::kNormal);
      break;
    }
  if (!def) def = bestFace(h.families.back(), SkTypeface::kNormal);
  // Adds a reference of its own beside the family's. Set last, it marks the discovery as done.
  h.default_face = sk_ref_sp(def);
}

std::vector<std::string> fontFamilyNames() {
  scanFontFolders();
  std::vector<std::string> names;
  for (const auto& f : host().families) names.push_back(f.name);
  return names;
}

SkTypeface* SkTypeface::RefDefault() {
  scanFontFolders();
  SkTypeface* t = host().default_face.get();
  // The caller receives its own reference and must release it.
  if (t) t->ref();
  return t;
}

SkTypeface* SkTypeface::CreateFromName(const char* familyName, Style style) {
  scanFontFolders();
  // The mask keeps the value within the four face slots.
  int s = int(style) & 3;
  // A null or unknown name leads to the default family, where the requested style is still
  // honoured: asking for bold there gives its bold face if it has one.
  const family* fam = familyName ? findFamily(familyName) : nullptr;
  if (!fam) {
    // The default family: the one holding the default face.
    for (const auto& f : host().families)
      for (const auto& face : f.faces)
        if (face.get() == host().default_face.get()) fam = &f;
  }
  SkTypeface* t = fam ? bestFace(*fam, s) : host().default_face.get();
  if (t) t->ref();
  return t;
}
