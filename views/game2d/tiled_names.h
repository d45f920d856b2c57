#pragma once
// The messages of the tiled map class, in one place for the class and its
// tests. The first four are the platform's own; the others refuse what the
// platform leaves unchecked (positions outside the grid, references to
// animated tiles that do not exist, sizes that cannot make a map).
namespace tiled_names {

inline constexpr char16_t kImageExpected[] = u"Instance of Image expected";
inline constexpr char16_t kBitmapExpected[] = u"Instance of Bitmap expected";
inline constexpr char16_t kCanvasExpected[] = u"Instance of Canvas expected";
inline constexpr char16_t kViewExpected[] = u"Instance of View expected";

inline constexpr char16_t kMapSizeOutOfRange[] = u"Map size out of range";
inline constexpr char16_t kCellSizeOutOfRange[] = u"Cell size out of range";
inline constexpr char16_t kCellOutOfRange[] = u"Cell out of range";
inline constexpr char16_t kAnimatedTileOutOfRange[] = u"Animated tile out of range";
inline constexpr char16_t kTooManyAnimatedTiles[] = u"Too many animated tiles";

}  // namespace tiled_names
