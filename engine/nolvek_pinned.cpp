// Pinned holders made on their own, and the refusal's message.
#include "core/printf.h"
#include "engine/nolvek.h"

// Ties a pinned holder's allocation to its release: nolvek_pvalue_with creates it with new and
// pins it before storing the value, and dispose unpins it while it still exists, then deletes it.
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

refusal::refusal(int position, const char* expected) {
  char narrow[128];
  tool::snprintf(narrow, sizeof narrow, "parameter %d, expecting %s", position, expected);
  int i = 0;
  for (; narrow[i] && i < 511; ++i) text[i] = char16_t(static_cast<unsigned char>(narrow[i]));
  text[i] = 0;
}

refusal::refusal(const char16_t* message) {
  int i = 0;
  // A null message gives an empty text.
  for (; message && message[i] && i < 511; ++i) text[i] = message[i];
  text[i] = 0;
}

}  // namespace nolvek
