/*
 * Translates between names and their positions by scanning a vocabulary in order.
 */
#include "graphics/graphics_names.h"

namespace graphics_names {

int lookup(std::span<const char* const> vocabulary, std::string_view name) {
  // The first match wins: "start" in kScaleToFit gives 1.
  for (size_t i = 0; i < vocabulary.size(); ++i)
    if (name == vocabulary[i]) return int(i);
  return -1;
}

const char* name_of(std::span<const char* const> vocabulary, int value) {
  return value >= 0 && size_t(value) < vocabulary.size() ? vocabulary[size_t(value)] : nullptr;
}

}  // namespace graphics_names
