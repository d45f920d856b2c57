#pragma once
// What the Path script class does beyond forwarding to SkPath: integer
// bounds, fill types by name, and paths from SVG text in UTF-16.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "graphics/sk_path.h"

// left, top, right, bottom of the bounds, each floor(edge + 0.5) with
// saturation (NaN gives 0).
std::array<int32_t, 4> roundedPathBounds(const SkPath& path);

// The fill type a symbol name stands for, or -1 for a name outside the four.
int pathFillTypeFromName(std::string_view name);
// The symbol name of the path's fill type.
const char* pathFillTypeName(const SkPath& path);

// A new path from SVG path data, or null when the text does not parse.
std::unique_ptr<SkPath> pathFromSVG(std::u16string_view text);
