#pragma once
// A 3D camera view: a stack of 3D transforms (rotation and translation,
// pre-multiplied like the canvas's operations, so the last call acts on
// points first) over a unit patch, projected through a camera into a 2D
// perspective matrix.
//
// The set-up: 3D space has the screen's axes (x right, y down) and z going
// away from the viewer; the camera sits at (0, 0, -576), 8 inches at 72
// dots per inch, looking along +z at the plane z = 0, where the projection
// is the identity. The unit patch lies in that plane with axes (1, 0, 0)
// and (0, 1, 0); its normal (0, 0, -1) faces the camera. Rotations are
// right-handed about their axis in degrees: rotateY by a positive angle
// turns the patch's +x edge towards the viewer.
//
// The bottom record is part of the view: restore without a matching save
// leaves it alone.
#include <vector>

#include "graphics/sk_matrix.h"

class Sk3DView {
 public:
  static constexpr SkScalar kCameraDistance = 576;

  Sk3DView();

  void save();
  // Pops back to the last saved transform; nothing when none is saved.
  void restore();
  int saveCount() const { return int(fStack.size()); }

  void translate(SkScalar x, SkScalar y, SkScalar z);
  void rotateX(SkScalar degrees);
  void rotateY(SkScalar degrees);
  void rotateZ(SkScalar degrees);

  // The projection of the patch under the current transform. When the
  // patch's origin lies in front of the camera the last element is 1; at
  // or behind the camera the matrix is left unnormalised, and the canvas
  // draws only what lies in front.
  void getMatrix(SkMatrix* out) const;
  // The dot product of (x, y, z) with the patch's normal.
  SkScalar dotWithNormal(SkScalar x, SkScalar y, SkScalar z) const;

 private:
  // Rows of a 3x4 affine transform: m[r][0..2] linear, m[r][3] translation.
  struct transform {
    double m[3][4];
  };
  void preConcat(const double linear[3][3]);

  transform fCurrent;
  std::vector<transform> fStack;
};
