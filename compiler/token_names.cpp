#include "compiler/token_names.h"

#include <cstring>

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

}  // namespace

int keyword_code(const char* text) {
  // Every keyword starts with a lower-case letter or '_'.
  if (!((text[0] >= 'a' && text[0] <= 'z') || text[0] == '_')) return 0;
  for (const named_token& k : keywords)
    if (k.text[0] == text[0] && std::strcmp(k.text, text) == 0) return k.code;
  return 0;
}

const char* token_text_of(int code) {
  for (const named_token& k : keywords)
    if (k.code == code) return k.text;
  for (const named_token& o : operators)
    if (o.code == code) return o.text;
  return nullptr;
}

}  // namespace nlv
