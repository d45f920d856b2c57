#pragma once
// Screen orientations in degrees and the symbol names scripts use for them.
inline constexpr int kOrientationPortrait = 0, kOrientationLandscapeLeft = 90, kOrientationLandscapeRight = 270;

// Null for any other angle.
inline const char* orientationName(int degrees) {
  switch (degrees) {
    case kOrientationPortrait:
      return "portrait";
    case kOrientationLandscapeLeft:
      return "landscape-left";
    case kOrientationLandscapeRight:
      return "landscape-right";
    default:
      return nullptr;
  }
}
