// The texts of keywords and multi-character operators, and their lookups
// by text and by code.
#include "compiler/token_names.h"

#include "compiler/tokenizer.h"

namespace nlv {

namespace {

struct named_token {
  const char* text;
  int code;
};

constexpr named_token keywords[] = {
    {"type", tok_type},         {"function", tok_function}, {"var", tok_var},
    {"if", tok_if},             {"else", tok_else},         {"while", tok_while},
    {"return", tok_return},     {"for", tok_for},           {"break", tok_break},
    {"continue", tok_continue}, {"case", tok_case},         {"default", tok_default},
    {"null", tok_null},         {"super", tok_super},       {"new", tok_new},
    {"try", tok_try},           {"catch", tok_catch},       {"finally", tok_finally},
    {"throw", tok_throw},       {"do", tok_do},             {"typeof", tok_typeof},
    {"instanceof", tok_instanceof}, {"in", tok_in},         {"property", tok_property},
    {"const", tok_const},       {"get", tok_get},           {"set", tok_set},
    {"include", tok_include},   {"like", tok_like},         {"switch", tok_switch},
    {"class", tok_class},       {"namespace", tok_namespace}, {"this", tok_this},
    {"assert", tok_assert},     {"delete", tok_delete},     {"otherwise", tok_otherwise},
    {"__FILE__", tok_file},     {"__LINE__", tok_line},     {"__TRACE__", tok_trace},
    {"debug", tok_debug},
};

constexpr named_token operators[] = {
    {"<=", tok_le},           {"==", tok_eq},           {"!=", tok_ne},
    {">=", tok_ge},           {"<<", tok_shl},          {">>", tok_shr},
    {"&&", tok_and},          {"||", tok_or},           {"++", tok_inc},
    {"--", tok_dec},          {"+=", tok_add_assign},   {"-=", tok_sub_assign},
    {"*=", tok_mul_assign},   {"/=", tok_div_assign},   {"%=", tok_mod_assign},
    {"&=", tok_and_assign},   {"|=", tok_or_assign},    {"^=", tok_xor_assign},
    {"<<=", tok_shl_assign},  {">>=", tok_shr_assign},  {"..", tok_range},
    {"===", tok_identical},   {"!==", tok_not_identical}, {"<<<", tok_ushl},
    {">>>", tok_ushr},        {"<<<=", tok_ushl_assign}, {">>>=", tok_ushr_assign},
    {"~/", tok_head_cut},     {"~%", tok_tail_cut},     {"/~", tok_head_cut_last},
    {"%~", tok_tail_cut_last},
};

// Codes of the multi-character tokens and keywords, from the first to the
// last: the texts are found by code through a table.
constexpr int first_named = tok_string;
constexpr int last_named = tok_debug;

struct text_table {
  const char* text[last_named - first_named + 1] = {};
};

constexpr text_table make_text_table() {
  text_table t;
  for (const named_token& o : operators) t.text[o.code - first_named] = o.text;
  // A keyword's text wins over an operator's of the same code.
  for (const named_token& k : keywords) t.text[k.code - first_named] = k.text;
  return t;
}

constexpr text_table text_by_code = make_text_table();

constexpr bool named_codes_in_range() {
  for (const named_token& k : keywords)
    if (k.code < first_named || k.code > last_named) return false;
  for (const named_token& o : operators)
    if (o.code < first_named || o.code > last_named) return false;
  return true;
}
static_assert(named_codes_in_range());

// The keywords in a small hash table with chains: a name costs one hash and
// as a rule one comparison. The hash reads the first, third and last
// characters and the length, which tell every keyword apart today; a
// keyword added later that collides still works through the chain.
constexpr int keyword_count = int(sizeof keywords / sizeof keywords[0]);
constexpr int keyword_slots = 128;

constexpr int text_length(const char* text) {
  int n = 0;
  while (text[n]) ++n;
  return n;
}

// For a name of at least two characters (no keyword is shorter), whose
// text ends with a NUL.
constexpr int keyword_hash(const char* text, int length) {
  unsigned h = unsigned(text[0]) * 2 + unsigned(text[2]) * 13 + unsigned(text[length - 1]) * 18 + unsigned(length);
  return int(h % keyword_slots);
}

struct keyword_table {
  // slot[h] and next[k] hold a keyword's index + 1; 0 ends the chain.
  int slot[keyword_slots] = {};
  int next[keyword_count] = {};
  int length[keyword_count] = {};
};

constexpr keyword_table make_keyword_table() {
  keyword_table t;
  for (int k = keyword_count - 1; k >= 0; --k) {
    t.length[k] = text_length(keywords[k].text);
    int h = keyword_hash(keywords[k].text, t.length[k]);
    t.next[k] = t.slot[h];
    t.slot[h] = k + 1;
  }
  return t;
}

constexpr bool keywords_are_two_long() {
  for (const named_token& k : keywords)
    if (text_length(k.text) < 2) return false;
  return true;
}
static_assert(keywords_are_two_long());

constexpr keyword_table keyword_index = make_keyword_table();

}  // namespace

int keyword_code(const char* text, int length) {
  if (length < 2) return 0;
  for (int k = keyword_index.slot[keyword_hash(text, length)]; k; k = keyword_index.next[k - 1]) {
    const named_token& candidate = keywords[k - 1];
    if (keyword_index.length[k - 1] != length) continue;
    int i = 0;
    while (i < length && candidate.text[i] == text[i]) ++i;
    if (i == length) return candidate.code;
  }
  return 0;
}

const char* token_text_of(int code) {
  if (code < first_named || code > last_named) return nullptr;
  return text_by_code.text[code - first_named];
}

}  // namespace nlv
