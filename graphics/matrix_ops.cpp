/*
 * Maps one integer rectangle onto another, returning null on success or the message to refuse
 * with; a refusal leaves the matrix unchanged.
 */
#include "graphics/matrix_ops.h"

#include "graphics/graphics_names.h"

const char* matrixRectToRect(SkMatrix& m, const int v[8], std::optional<std::string_view> fit) {
  if (!fit) return graphics_names::kFitSymbolExpected;
  // The position doubles as the enum value: "center" gives 2.
  int mode = graphics_names::lookup(graphics_names::kScaleToFit, *fit);
  if (mode < 0) return graphics_names::kUnknownFitMode;
  SkRect src = SkRect::MakeLTRB(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
  SkRect dst = SkRect::MakeLTRB(float(v[4]), float(v[5]), float(v[6]), float(v[7]));
  m.setRectToRect(src, dst, SkMatrix::ScaleToFit(mode));  // an empty source gives the identity, unreported
  return nullptr;
}
