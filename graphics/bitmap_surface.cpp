/*
 * Bridges the bitmap and path types to Cairo. One function wraps existing pixels in an image
 * surface once their format, size and row length pass; the other replays a path's verbs on a
 * context, taking points from a flat array in step with them.
 */
#include "graphics/bitmap_surface.h"

cairo_surface_t* createBitmapSurface(const SkBitmap& bitmap) {
  constexpr int kCairoMaxSide = 32767;
  if (bitmap.config() != SkBitmap::kARGB_8888_Config || !bitmap.getPixels() || bitmap.empty()) return nullptr;
  if (bitmap.width() > kCairoMaxSide || bitmap.height() > kCairoMaxSide) return nullptr;
  // Cairo must step from row to row exactly as the bitmap does: width 100 needs 400 bytes a row,
  // so a padded row of 416 is refused.
  if (bitmap.rowBytes() != cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, bitmap.width())) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap.getPixels()),
                                                           CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height(),
                                                           bitmap.rowBytes());
  // Cairo reports failure through an error surface, not a null pointer, so the status has to be
  // asked.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

void appendPath(cairo_t* cr, const SkPath& path) {
  const auto& pts = path.points();
  size_t i = 0;
  // A quadratic stores just its control and end points; its start is the end of the segment
  // before, kept here.
  SkPoint last{};
  for (SkPath::Verb v : path.verbs()) {
    switch (v) {
      case SkPath::kMove_Verb:
        last = pts[i++];
        cairo_move_to(cr, last.fX, last.fY);
        break;
      case SkPath::kLine_Verb:
        last = pts[i++];
        cairo_line_to(cr, last.fX, last.fY);
        break;
      case SkPath::kQuad_Verb: {
        // The cubic through the same points: controls 2/3 of the way to q.
        SkPoint q = pts[i], e = pts[i + 1];
        // From (0,0) with q (3,6) and e (6,0), the controls come to (2,4) and (4,4).
        double c1x = last.fX + 2.0 / 3 * (double(q.fX) - last.fX), c1y = last.fY + 2.0 / 3 * (double(q.fY) - last.fY);
        double c2x = e.fX + 2.0 / 3 * (double(q.fX) - e.fX), c2y = e.fY + 2.0 / 3 * (double(q.fY) - e.fY);
        cairo_curve_to(cr, c1x, c1y, c2x, c2y, e.fX, e.fY);
        last = e;
        i += 2;
        break;
      }
      case SkPath::kCubic_Verb:
        cairo_curve_to(cr, pts[i].fX, pts[i].fY, pts[i + 1].fX, pts[i + 1].fY, pts[i + 2].fX, pts[i + 2].fY);
        last = pts[i + 2];
        i += 3;
        break;
      case SkPath::kClose_Verb:
        cairo_close_path(cr);
        break;
    }
  }
  bool even_odd = path.getFillType() == SkPath::kEvenOdd_FillType ||
                  path.getFillType() == SkPath::kInverseEvenOdd_FillType;
  cairo_set_fill_rule(cr, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}
