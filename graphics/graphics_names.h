#pragma once
// The names and messages the graphics classes exchange with scripts, kept
// in one place. Vocabularies list symbol names in the order a lookup
// compares them; a name's position is the native value it stands for.
#include <cstdint>
#include <span>
#include <string_view>

namespace graphics_names {

// SkPath::FillType; the second name is spelled so on purpose.
inline constexpr const char* kFillTypes[] = {"winding", "event-odd", "inverse-winding", "inverse-even-odd"};
// SkMatrix::ScaleToFit.
inline constexpr const char* kScaleToFit[] = {"fill", "start", "center", "end"};
// The resize mode that selects bilinear resampling; anything else is nearest.
inline constexpr std::string_view kBilinear = "bilinear";

// The position of name in the vocabulary, or -1; exact and case-sensitive.
int lookup(std::span<const char* const> vocabulary, std::string_view name);
// The name of a value, or null when the vocabulary has none for it.
const char* name_of(std::span<const char* const> vocabulary, int value);

// Messages, exactly as scripts see them.
// A static factory called on a value that makes no object of its class.
inline constexpr char16_t kGraphicsClassRequiredText[] = u"Graphics class required";
inline constexpr char16_t kInstanceOfMatrixRequired[] = u"Instance of Matrix required";
inline constexpr char16_t kWrongNumberOfArgument[] = u"Wrong number of argument";
inline constexpr const char* kFitSymbolExpected = "Symbol expected";
inline constexpr const char* kUnknownFitMode = "Unknown fit mode";
inline constexpr const char* kFileNotFound = "File '%s' not found!";
inline constexpr const char* kCannotDecodeFile = "Cannot decode image";
inline constexpr const char* kCannotDecodeBytes = "Cannot decode image!";
inline constexpr const char* kBytesRequired = "Bytes required";
// A resize whose result the pixel limits refuse.
inline constexpr const char* kBitmapTooLarge = "Bitmap too large";
inline constexpr const char* kDestinationWarning = "Destination should starts with 'data://'. Destination: '%s'";
inline constexpr std::string_view kDataScheme = "data://";

// Instance counter lines: the outer format takes the counter's message,
// which then takes the count.
inline constexpr const char* kCounterLine = "Log-M:\t%s\n";
inline constexpr const char* kPathInstances = "Path.instances\t%d";
inline constexpr const char* kBitmapInstances = "Bitmap.instances\t%d";

// The quality handed to the encoders by toFile (PNG ignores it).
inline constexpr int kFileQuality = 80;

}  // namespace graphics_names
