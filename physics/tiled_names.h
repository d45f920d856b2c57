#pragma once
// The messages of the tiled map class, in one place for the class and its
// tests. The first four are the platform's own; the others refuse what the
// platform leaves unchecked (positions outside the grid, references to
// animated tiles that do not exist, sizes that cannot make a map).
namespace tiled_names {

inline constexpr char kImageExpected[] = "Instance of Image expected";
inline constexpr char kBitmapExpected[] = "Instance of Bitmap expected";
inline constexpr char kCanvasExpected[] = "Instance of Canvas expected";
inline constexpr char kViewExpected[] = "Instance of View expected";

inline constexpr char kMapSizeOutOfRange[] = "Map size out of range";
inline constexpr char kCellSizeOutOfRange[] = "Cell size out of range";
inline constexpr char kCellOutOfRange[] = "Cell out of range";
inline constexpr char kAnimatedTileOutOfRange[] = "Animated tile out of range";
inline constexpr char kTooManyAnimatedTiles[] = "Too many animated tiles";

}  // namespace tiled_names
