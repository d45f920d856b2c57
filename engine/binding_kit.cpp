// The binding kit's checks and readers (engine/binding_kit.h).
#include "engine/binding_kit.h"

#include <string_view>

#include "engine/native_class.h"
#include "engine/object.h"

namespace nolvek::kit {

namespace {

// A chain of native bases or of key bases that loops ends here.
constexpr int max_depth = 64;

// Keys are compared by address, so two keys with equal contents remain different classes. A null
// found answers false.
bool key_leads_to(const void* found, const class_key& wanted) {
  const auto* k = static_cast<const class_key*>(found);
  for (int depth = 0; k && depth < max_depth; ++depth, k = k->base)
    if (k == &wanted) return true;
  return false;
}

// Two walks are nested: for each record up the native bases, its key and that key's bases are
// tried. An object whose key has the wanted key as base thus matches at its first record.
bool record_has_key(const nlv::dispatch* d, const class_key& key) {
  for (int depth = 0; d && depth < max_depth; ++depth, d = d->native_base)
    if (key_leads_to(nlv::api_class_key(d), key)) return true;
  return false;
}

}  // namespace

void refuse(const char16_t* message) { throw refusal(message); }

bool is_instance(nolvek_value v, const class_key& key) {
  nlv::value x{v};
  // The kind is tested first, so record_of is asked only about native objects.
  return nlv::is_native_object(x) && record_has_key(nlv::record_of(x), key);
}

bool is_class(nolvek_vm* vm, nolvek_value v, const class_key& key) {
  nlv::value link{v};
  // A script class leads through its chain of classes to the native one.
  for (int depth = 0; depth < max_depth && nlv::is_object_like(link); ++depth) link = nlv::object_class(link);
  return record_has_key(nlv::type_object_record(*vm, link), key);
}

// The order matters: the data word is read only from a checked instance, and alive is called only
// with a non-null pointer. Each failure gives the same message.
void* native_of(nolvek_value v, const class_key& key) {
  if (!is_instance(v, key)) refuse(key.refused);
  void* native = nlv::native_data_word(nlv::value{v});
  if (!native || (key.alive && !key.alive(native))) refuse(key.refused);
  return native;
}

int read_integer(nolvek_value v, int position) {
  int out = 0;
  if (!native_api()->get_int_value(v, &out)) throw refusal(position, "integer");
  return out;
}

double read_number(nolvek_value v, int position) {
  double out = 0;
  if (!native_api()->get_float_value(v, &out)) throw refusal(position, "float");
  return out;
}

bool read_boolean(nolvek_value v, int position) {
  bool out = false;
  if (!native_api()->get_bool_value(v, &out)) throw refusal(position, "boolean");
  return out;
}

tool::wstring read_text(nolvek_value v, int position) {
  const char16_t* chars = nullptr;
  uint32_t length = 0;
  if (!native_api()->get_string_value(v, &chars, &length)) throw refusal(position, "string");
  // The units are copied, so the result does not depend on how long the engine keeps chars.
  return tool::wstring(chars, int(length));
}

// raw skips two leading engine arguments, so integer(0) reads engine argument 2 while a refusal is
// given script position 0.
int call::integer(uint32_t i) const { return read_integer(raw(i), int(i)); }
double call::number(uint32_t i) const { return read_number(raw(i), int(i)); }
bool call::boolean(uint32_t i) const { return read_boolean(raw(i), int(i)); }
tool::wstring call::text(uint32_t i) const { return read_text(raw(i), int(i)); }

int find_choice(nolvek_value v, std::span<const char* const> vocabulary) {
  const char* name = nullptr;
  if (!v || !native_api()->get_symbol_value(v, &name) || !name) return -2;
  std::string_view wanted(name);
  for (size_t i = 0; i < vocabulary.size(); ++i)
    if (vocabulary[i] && wanted == vocabulary[i]) return int(i);
  return -1;
}

int choice(nolvek_value v, std::span<const char* const> vocabulary, const char16_t* not_symbol,
           const char16_t* unknown) {
  int found = find_choice(v, vocabulary);
  // -2 must be tested before the general negative case, or a value that is no symbol would be
  // reported as an unknown name.
  if (found == -2) refuse(not_symbol);
  if (found < 0) refuse(unknown);
  return found;
}

// The inverse of find_choice; a gap in the vocabulary gives undefined, as a position outside it
// does.
nolvek_value symbol(std::span<const char* const> vocabulary, int position) {
  if (position < 0 || size_t(position) >= vocabulary.size() || !vocabulary[position]) return make_undefined();
  return make_symbol(vocabulary[position]);
}

}  // namespace nolvek::kit
