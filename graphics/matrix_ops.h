#pragma once
// What the Matrix script class does beyond forwarding to SkMatrix: its six
// element properties and rectangle-to-rectangle mapping by fit name.
#include <optional>
#include <string_view>

#include "graphics/sk_matrix.h"

struct matrix_property {
  const char* name;
  int element;  // SkMatrix index
};

// In the order the class lists its properties.
inline constexpr matrix_property kMatrixProperties[] = {
    {"translateX", SkMatrix::kMTransX}, {"translateY", SkMatrix::kMTransY}, {"scaleX", SkMatrix::kMScaleX},
    {"scaleY", SkMatrix::kMScaleY},     {"skewX", SkMatrix::kMSkewX},       {"skewY", SkMatrix::kMSkewY},
};

// Maps the rectangle (v[0..3] = left, top, right, bottom) onto (v[4..7]) by
// the named fit. fit empty: no symbol was given. Returns the message of a
// refusal, which leaves the matrix unchanged, or null.
const char* matrixRectToRect(SkMatrix& m, const int v[8], std::optional<std::string_view> fit);
