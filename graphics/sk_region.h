#pragma once
// A clip region: a set of whole device pixels, kept as Cairo's region of
// rectangles. The operations combine it with another region the way a clip
// operation asks (the values are the clip operations' own numbers).
// SkIRect is an integer rectangle, empty when right <= left or bottom <= top.
#include <cairo.h>

#include <cstdint>

#include "graphics/sk_matrix.h"
#include "graphics/sk_types.h"

struct SkIRect {
  int32_t fLeft = 0;
  int32_t fTop = 0;
  int32_t fRight = 0;
  int32_t fBottom = 0;

  static constexpr SkIRect MakeLTRB(int32_t l, int32_t t, int32_t r, int32_t b) { return SkIRect{l, t, r, b}; }
  static constexpr SkIRect MakeWH(int32_t w, int32_t h) { return SkIRect{0, 0, w, h}; }
  int64_t width() const { return int64_t(fRight) - fLeft; }
  int64_t height() const { return int64_t(fBottom) - fTop; }
  bool isEmpty() const { return fLeft >= fRight || fTop >= fBottom; }
  // False (and this unchanged) when the two do not overlap.
  bool intersect(const SkIRect& o);
  bool operator==(const SkIRect&) const = default;
};

class SkRegion {
 public:
  enum Op {
    kDifference_Op = 0,
    kIntersect_Op = 1,
    kUnion_Op = 2,
    kXOR_Op = 3,
    kReverseDifference_Op = 4,
    kReplace_Op = 5,
  };

  SkRegion();
  explicit SkRegion(const SkIRect& r);
  SkRegion(const SkRegion& o);
  SkRegion& operator=(const SkRegion& o);
  ~SkRegion();

  bool isEmpty() const;
  SkIRect getBounds() const;
  bool contains(int x, int y) const;
  int rectCount() const;
  SkIRect rect(int i) const;
  bool operator==(const SkRegion& o) const;

  // this = this op other; false when the result is empty.
  bool op(const SkRegion& other, Op op);

  // The pixels whose centres fall inside the rectangle mapped by m (corners
  // divided through under perspective; a rectangle that reaches behind the
  // eye gives nothing). Rows are limited to within, so huge shapes stay cheap.
  static SkRegion FromMappedRect(const SkRect& rect, const SkMatrix& m, const SkIRect& within);

  cairo_region_t* cairoRegion() const { return fRegion; }

 private:
  explicit SkRegion(cairo_region_t* adopted) : fRegion(adopted) {}
  cairo_region_t* fRegion;
};
