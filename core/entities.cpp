/*
 * Turns the text of a character reference into one UTF-16 unit, by a sorted name table or by
 * parsing a number. html_char_ref is the common decoder: text that starts with '#' is read as a
 * number, other text goes to html_entity, a binary search over the table. markup::parse_entity
 * stands in front of it for UTF-16 input, where it finds the ';' and narrows the name to bytes.
 * Text travels with its length, so the names looked up need no terminator.
 */
#include "core/entities.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/number_parse.h"

namespace tool {

namespace {

// HTML 4.01's character entities and four more, in byte order of the names.
constexpr html_entity_entry entities[] = {
    {"AElig", 198}, {"Aacute", 193}, {"Acirc", 194}, {"Agrave", 192}, {"Alpha", 913}, {"Aring", 197},
    {"Atilde", 195}, {"Auml", 196}, {"Beta", 914}, {"Ccedil", 199}, {"Chi", 935}, {"Dagger", 8225},
    {"Delta", 916}, {"ETH", 208}, {"Eacute", 201}, {"Ecirc", 202}, {"Egrave", 200}, {"Epsilon", 917},
    {"Eta", 919}, {"Euml", 203}, {"Gamma", 915}, {"Iacute", 205}, {"Icirc", 206}, {"Igrave", 204},
    {"Iota", 921}, {"Iuml", 207}, {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Ntilde", 209}, {"Nu", 925},
    {"OElig", 338}, {"Oacute", 211}, {"Ocirc", 212}, {"Ograve", 210}, {"Omega", 937}, {"Omicron", 927},
    {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214}, {"Phi", 934}, {"Pi", 928}, {"Prime", 8243}, {"Psi", 936},
    {"Rho", 929}, {"Scaron", 352}, {"Sigma", 931}, {"THORN", 222}, {"Tau", 932}, {"Theta", 920},
    {"Uacute", 218}, {"Ucirc", 219}, {"Ugrave", 217}, {"Upsilon", 933}, {"Uuml", 220}, {"Xi", 926},
    {"Yacute", 221}, {"Yuml", 376}, {"Zeta", 918}, {"aacute", 225}, {"acirc", 226}, {"acute", 180},
    {"aelig", 230}, {"agrave", 224}, {"alefsym", 8501}, {"alpha", 945}, {"amp", 38}, {"and", 8743},
    {"ang", 8736}, {"apos", 39}, {"aring", 229}, {"asymp", 8776}, {"atilde", 227}, {"auml", 228},
    {"bdquo", 8222}, {"beta", 946}, {"brvbar", 166}, {"bull", 8226}, {"cap", 8745}, {"ccedil", 231},
    {"cedil", 184}, {"cent", 162}, {"chi", 967}, {"circ", 710}, {"clubs", 9827}, {"cong", 8773},
    {"copy", 169}, {"crarr", 8629}, {"cup", 8746}, {"curren", 164}, {"dArr", 8659}, {"dagger", 8224},
    {"darr", 8595}, {"deg", 176}, {"delta", 948}, {"diams", 9830}, {"divide", 247}, {"eacute", 233},
    {"ecirc", 234}, {"egrave", 232}, {"empty", 8709}, {"emsp", 8195}, {"ensp", 8194}, {"epsi", 949},
    {"epsilon", 949}, {"equiv", 8801}, {"eta", 951}, {"eth", 240}, {"euml", 235}, {"euro", 8364},
    {"exist", 8707}, {"fnof", 402}, {"forall", 8704}, {"frac12", 189}, {"frac14", 188}, {"frac34", 190},
    {"frasl", 8260}, {"gamma", 947}, {"ge", 8805}, {"gt", 62}, {"hArr", 8660}, {"harr", 8596},
    {"hearts", 9829}, {"hellip", 8230}, {"hyphen", 173}, {"iacute", 237}, {"icirc", 238}, {"iexcl", 161},
    {"igrave", 236}, {"image", 8465}, {"infin", 8734}, {"int", 8747}, {"iota", 953}, {"iquest", 191},
    {"isin", 8712}, {"iuml", 239}, {"kappa", 954}, {"lArr", 8656}, {"lambda", 955}, {"lang", 9001},
    {"laquo", 171}, {"larr", 8592}, {"lceil", 8968}, {"ldquo", 8220}, {"le", 8804}, {"lfloor", 8970},
    {"lowast", 8727}, {"loz", 9674}, {"lrm", 8206}, {"lsaquo", 8249}, {"lsquo", 8216}, {"lt", 60},
    {"macr", 175}, {"mdash", 8212}, {"micro", 181}, {"middot", 183}, {"minus", 8722}, {"mu", 956},
    {"nabla", 8711}, {"nbsp", 160}, {"ndash", 8211}, {"ne", 8800}, {"ni", 8715}, {"not", 172},
    {"notin", 8713}, {"nsub", 8836}, {"ntilde", 241}, {"nu", 957}, {"oacute", 243}, {"ocirc", 244},
    {"oelig", 339}, {"ograve", 242}, {"oline", 8254}, {"omega", 969}, {"omicron", 959}, {"oplus", 8853},
    {"or", 8744}, {"ordf", 170}, {"ordm", 186}, {"oslash", 248}, {"otilde", 245}, {"otimes", 8855},
    {"ouml", 246}, {"para", 182}, {"part", 8706}, {"permil", 8240}, {"perp", 8869}, {"phi", 966},
    {"phiv", 981}, {"pi", 960}, {"piv", 982}, {"plusmn", 177}, {"pound", 163}, {"prime", 8242},
    {"prod", 8719}, {"prop", 8733}, {"psi", 968}, {"quot", 34}, {"rArr", 8658}, {"radic", 8730},
    {"rang", 9002}, {"raquo", 187}, {"rarr", 8594}, {"rceil", 8969}, {"rdquo", 8221}, {"real", 8476},
    {"reg", 174}, {"rfloor", 8971}, {"rho", 961}, {"rlm", 8207}, {"rsaquo", 8250}, {"rsquo", 8217},
    {"sbquo", 8218}, {"scaron", 353}, {"sdot", 8901}, {"sect", 167}, {"shy", 173}, {"sigma", 963},
    {"sigmaf", 962}, {"sim", 8764}, {"spades", 9824}, {"sub", 8834}, {"sube", 8838}, {"sum", 8721},
    {"sup", 8835}, {"sup1", 185}, {"sup2", 178}, {"sup3", 179}, {"supe", 8839}, {"szlig", 223}, {"tau", 964},
    {"there4", 8756}, {"theta", 952}, {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254}, {"tilde", 732},
    {"times", 215}, {"trade", 8482}, {"uArr", 8657}, {"uacute", 250}, {"uarr", 8593}, {"ucirc", 251},
    {"ugrave", 249}, {"uml", 168}, {"upsih", 978}, {"upsilon", 965}, {"uuml", 252}, {"weierp", 8472},
    {"xi", 958}, {"yacute", 253}, {"yen", 165}, {"yuml", 255}, {"zeta", 950}, {"zwj", 8205}, {"zwnj", 8204},
};
// Catches a row lost or added by mistake, but not one out of place. html_entity halves the table
// by byte order, capitals before small letters, so a misplaced row could make itself or others
// impossible to find.
static_assert(std::size(entities) == 256);

// Numeric references 0x80 to 0x9F name bytes of the Windows-1252 code page.
constexpr uint16_t cp1252_high[32] = {
    0,      0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0,      0x2030, 0x0160, 0x2039, 0x0152, 0,      0,      0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178,
};

// Byte order, as the table is sorted; name may hold any bytes, zeros too.
int compare_name(const char* entry, const char* name, int n) {
  int length = int(std::strlen(entry));
  int c = std::memcmp(entry, name, size_t(std::min(length, n)));
  // When the shared bytes agree, the shorter name sorts first. The entry "sup" against the name
  // "sup1" gives 3 - 4 = -1, which sends the search on to later rows.
  return c != 0 ? c : length - n;
}

}  // namespace

const html_entity_entry* html_entity(const char* name, int n) {
  // The bounds match the table, whose names run from two bytes ("Mu") to eight ("thetasym"). A
  // longer name added to the table is not found unless the upper bound grows with it.
  if (!name || n < 2 || n > 8) return nullptr;
  int low = 0, high = int(std::size(entities)) - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int c = compare_name(entities[middle].name, name, n);
    if (c == 0) return &entities[middle];
    if (c < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return nullptr;
}

char16_t html_char_ref(const char* text, int n) {
  if (!text || n < 2) return u'?';
  if (text[0] != '#') {
    const html_entity_entry* e = html_entity(text, n);
    return e ? e->code : 0;
  }
  const char* digits = text + 1;
  int base = 10;
  // Only a small x selects base 16. For "#x41" the digits left are "41", which give 0x41, the
  // letter A.
  if (*digits == 'x') {
    ++digits;
    base = 16;
  }
  const char* end = text + n;
  const char* stop = end;
  int32_t value = parse_long(digits, end, &stop, base);
  // The number has to fill the text up to its end. In "#65b" the decimal digits stop at the b, so
  // the reference is refused instead of being read as 65.
  if (stop != end) return 0;
  auto code = uint16_t(uint32_t(value));
  // For 150, which is 0x96, the index is 0x96 - 0x80 = 22 and the table gives 0x2013, an en dash.
  // Without the range test the subtraction would index outside the 32 slots.
  if (code >= 0x80 && code <= 0x9F) return cp1252_high[code - 0x80];
  return code;
}

namespace markup {

char16_t parse_entity(const char16_t* first, const char16_t* last, const char16_t*& out) {
  if (!first || last <= first) return 0;
  // The distance is capped before it is narrowed to int, so a long text cannot overflow it. The
  // cap also keeps semi at 15 or less, which is what lets the name fit in its 16 bytes.
  int m = int(std::min<ptrdiff_t>(last - first, 16));
  int semi = -1;
  // Starting at 2 demands at least two units before the ';', the shortest text html_char_ref tries
  // to decode. For "lt;" the loop stops at once with semi = 2.
  for (int i = 2; i < m; ++i)
    if (first[i] == u';') {
      semi = i;
      break;
    }
  if (semi < 0) return 0;
  // Set before decoding, so out has moved past the ';' even when the name turns out to be unknown
  // and 0 is returned.
  out = first + semi + 1;
  // Names and numbers are ASCII: any other unit spoils the reference, as its
  // code-page bytes would, so it becomes a byte that matches nothing.
  char name[16];
  for (int i = 0; i < semi; ++i) name[i] = first[i] < 0x80 ? char(first[i]) : char(0x80);
  return html_char_ref(name, semi);
}

}  // namespace markup
}  // namespace tool
