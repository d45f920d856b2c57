// Pinned holders made on their own, and the argument reader.
#include "core/printf.h"
#include "engine/nolvek.h"

void nolvek_pvalue::dispose() {
  nolvek::native_api()->unpin(this);
  delete this;
}

namespace nolvek {

nolvek_pvalue* nolvek_pvalue_with(nolvek_vm* vm, nolvek_value v) {
  auto* holder = new nolvek_pvalue{};
  native_api()->pin(vm, holder);
  holder->value = v;
  return holder;
}

args::error::error(int position, const char* expected) {
  char narrow[128];
  tool::snprintf(narrow, sizeof narrow, "parameter %d, expecting %s", position, expected);
  int i = 0;
  for (; narrow[i] && i < 511; ++i) text[i] = char16_t(static_cast<unsigned char>(narrow[i]));
  text[i] = 0;
}

void args::refuse(const char* expected) const { throw error(int(position_) - 2, expected); }

args& args::read_value(nolvek_value& out) {
  if (absent()) return *this;
  out = get(position_++);
  return *this;
}

args& args::read_int(int& out) {
  if (absent()) return *this;
  if (!native_api()->get_int_value(get(position_), &out)) refuse("integer");
  ++position_;
  return *this;
}

args& args::read_float(double& out) {
  if (absent()) return *this;
  if (!native_api()->get_float_value(get(position_), &out)) refuse("float");
  ++position_;
  return *this;
}

args& args::read_bool(bool& out) {
  if (absent()) return *this;
  if (!native_api()->get_bool_value(get(position_), &out)) refuse("boolean");
  ++position_;
  return *this;
}

args& args::read_string(tool::wstring& out) {
  if (absent()) return *this;
  const char16_t* chars = nullptr;
  uint32_t length = 0;
  if (!native_api()->get_string_value(get(position_), &chars, &length)) refuse("string");
  out = tool::wstring(chars, int(length));
  ++position_;
  return *this;
}

args& args::read_pinned(pinned& out) {
  if (absent()) return *this;
  out.attach(vm_);
  out.set(get(position_++));
  return *this;
}

}  // namespace nolvek
