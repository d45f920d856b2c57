/*
 * Helpers beneath the Path binding that round bounds, translate fill types and parse SVG path
 * text. Both name functions use one table, so names and values agree in either direction.
 */
#include "graphics/path_ops.h"

#include "core/utf8.h"
#include "core/wstr.h"
#include "graphics/graphics_names.h"
#include "graphics/sk_parse_path.h"

std::array<int32_t, 4> roundedPathBounds(const SkPath& path) {
  // Edges are rounded separately: 0.4 to 1.6 becomes 0 to 2.
  SkRect r = path.getBounds();
  return {SkScalarRoundToInt(r.fLeft), SkScalarRoundToInt(r.fTop), SkScalarRoundToInt(r.fRight),
          SkScalarRoundToInt(r.fBottom)};
}

int pathFillTypeFromName(std::string_view name) { return graphics_names::lookup(graphics_names::kFillTypes, name); }

const char* pathFillTypeName(const SkPath& path) {
  return graphics_names::name_of(graphics_names::kFillTypes, path.getFillType());
}

std::unique_ptr<SkPath> pathFromSVG(std::u16string_view text) {
  // Longer UTF-16 text cannot give UTF-8 within the parser's limit.
  if (text.size() > SkParsePath::kMaxSvgPathText) return nullptr;
  tool::utf8_from_wide utf8(tool::wstring(text.data(), int(text.size())));
  auto path = std::make_unique<SkPath>();
  // Points into utf8, which must stay alive until parsing ends.
  const char* bytes = utf8.c_str();
  // On failure the partly filled path is freed with its unique_ptr.
  if (!SkParsePath::FromSVGString(bytes, size_t(utf8.length()), path.get())) return nullptr;
  return path;
}
