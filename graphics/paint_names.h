#pragma once
// The names and messages of the drawing classes (Canvas, Paint, Typeface,
// Shader, ColorFilter, MaskFilter), exactly as scripts see them, kept in one
// place. Vocabularies list symbol names in the order a lookup compares them.
// Where a name's position is not its native value, a parallel table of
// values follows the names.
namespace paint_names {

// Canvas.save: SkCanvas::SaveFlags.
inline constexpr const char* kSaveFlags[] = {"matrixClip",     "matrix",        "clip",
                                             "hasAlphaLayer",  "fullColorLayer", "clipToLayer",
                                             "ARGB_NoClipLayer", "ARGB_ClipLayer"};
inline constexpr unsigned kSaveFlagValues[] = {0x03, 0x01, 0x02, 0x04, 0x08, 0x10, 0x0F, 0x1F};
// Canvas.clipRect: SkRegion::Op.
inline constexpr const char* kClipOps[] = {"intersect", "difference", "replace", "reverseDifference", "union", "xor"};
inline constexpr int kClipOpValues[] = {1, 0, 5, 4, 2, 3};
// Canvas.drawPoints: SkCanvas::PointMode.
inline constexpr const char* kPointModes[] = {"polygon", "points", "lines"};
inline constexpr int kPointModeValues[] = {2, 0, 1};
// Canvas.drawTextBox vertical alignment; the position is the value.
inline constexpr const char* kBoxAligns[] = {"start", "center", "end"};

// Paint vocabularies. Style: both spellings of 2 are accepted, the getter
// answers the one in kStyleNames.
inline constexpr const char* kStyles[] = {"fill", "stroke", "fill+stroke", "stroke+fill"};
inline constexpr int kStyleValues[] = {0, 1, 2, 2};
inline constexpr const char* kStyleNames[] = {"fill", "stroke", "stroke+fill"};
inline constexpr const char* kCaps[] = {"butt", "round", "square"};
inline constexpr const char* kJoins[] = {"miter", "round", "bevel"};
inline constexpr const char* kAligns[] = {"left", "right", "center"};
inline constexpr int kAlignValues[] = {0, 2, 1};
inline constexpr const char* kAlignNames[] = {"left", "center", "right"};

// Typeface styles, the position being the style number.
inline constexpr const char* kTypefaceStyles[] = {"normal", "bold", "italic", "bold+italic"};

// Shader tile modes; blur styles and flags.
inline constexpr const char* kTileModes[] = {"clamp", "repeat", "mirror"};
inline constexpr const char* kBlurStyles[] = {"normal", "solid", "outer", "inner"};
inline constexpr const char* kBlurFlags[] = {"none", "ignoreTransform", "all"};
inline constexpr unsigned kBlurFlagValues[] = {0, 1, 3};

// Canvas messages.
inline constexpr char16_t kUnknownOperation[] = u"Unknown operation!";
inline constexpr char16_t kUnknownSaveFlags[] = u"Unknown saveFlags";
inline constexpr char16_t kPaintRequiredBang[] = u"Instance of Paint required!";
inline constexpr char16_t kPaintRequired[] = u"Instance of Paint required";
inline constexpr char16_t kPaintExpected[] = u"Instance of Paint expected";
inline constexpr char16_t kUnknownAlignment[] = u"Unknown alignment";
inline constexpr char16_t kPaintRequired5th[] = u"5th argument: instance of Paint required!";
inline constexpr char16_t kPaintRequired7th[] = u"7th argument: instance of Paint required!";
inline constexpr char16_t kBitmapRequiredBang[] = u"Instance of Bitmap required!";
inline constexpr char16_t kBitmapRequired[] = u"Instance of Bitmap required";
inline constexpr char16_t kPathRequiredBang[] = u"Instance of Path required!";
inline constexpr char16_t kSymbolRequired[] = u"Symbol required";
inline constexpr char16_t kInvalidMode[] = u"Invalid mode";
inline constexpr char16_t kArrayRequired[] = u"Array required";
inline constexpr char16_t kInvalidArray[] = u"Invalid array";
inline constexpr char16_t kIntegerRequired[] = u"Integer required";

// Paint messages ("Symbol required!" and "Unknown style!" are the binding
// kit's shared ones).
inline constexpr char16_t kUnknownStyle[] = u"Unknown style";
inline constexpr char16_t kTypefaceRequired[] = u"Instance of Typeface required!";
inline constexpr char16_t kShaderRequired[] = u"Instance of Shader required!";
inline constexpr char16_t kMaskFilterRequired[] = u"Instance of MaskFilter required!";
inline constexpr char16_t kColorFilterRequired[] = u"Instance of ColorFilter required!";
// The warning of an alpha outside 0..255 while the debug flag is on.
inline constexpr const char* kAlphaOutOfRange = "Alpha out of range! Value = %d";

// Shader and filter messages.
inline constexpr char16_t kObjectRequired[] = u"Object required";
inline constexpr char16_t kLengthMismatch[] = u"Array lenght does not match";
inline constexpr char16_t kUnknownTileMode[] = u"Unknown tile mode";
inline constexpr char16_t kUnknownBlurStyle[] = u"Unknown blurStyle";
inline constexpr char16_t kUnknownBlurFlags[] = u"Unknown blurFlags";

// Instance counters.
inline constexpr const char* kPaintInstances = "Paint.instances\t%d";
inline constexpr const char* kTypefaceInstances = "Typeface.instances\t%d";
inline constexpr const char* kShaderInstances = "Shader.instances\t%d";

}  // namespace paint_names
