#pragma once
// The physics classes' messages (script errors, UTF-16) and names, as
// scripts see them; the shared ones ("Disposed object exception", "Symbol
// expected") are the binding kit's. Messages the library's older interface
// never had (refusals of input the library would abort on) are marked as
// this module's own.
namespace physics_names {

inline constexpr char16_t kWorldLocked[] = u"World is locked during callbacks";
inline constexpr char16_t kUnknownBodyType[] = u"Unknown bodyType";
inline constexpr char16_t kShapeExpected[] = u"Instance of Shape expected";
inline constexpr char16_t kBodyExpected[] = u"Instance of Body expected";
inline constexpr char16_t kJointExpected[] = u"Instance of Joint expected";
inline constexpr char16_t kCanvasExpected[] = u"Instance of Canvas expected";
inline constexpr char16_t kNumberRequiredX[] = u"Number required (x)";
inline constexpr char16_t kNumberRequiredY[] = u"Number required (y)";
// A console line, not an error.
inline constexpr const char* kStaticDensity = "Static body expected zero density!";

// This module's own refusals.
inline constexpr char16_t kNotFinite[] = u"Finite number expected";
inline constexpr char16_t kOtherWorld[] = u"Body belongs to another world";
inline constexpr char16_t kIterationsRange[] = u"Iteration count out of range";
inline constexpr char16_t kShapeEmpty[] = u"Shape has no usable mass";
inline constexpr char16_t kNotAvailable[] = u"Not available";

// The instance counters' lines.
inline constexpr const char* kWorldInstances = "b2World.instances\t%d";
inline constexpr const char* kBodyInstances = "b2Body.instances\t%d";

// Body types, in the library's numbering.
inline constexpr const char* kBodyTypes[] = {"static", "kinematic", "dynamic"};

// Event names.
inline constexpr const char* kOnBeginContact = "onBeginContact";
inline constexpr const char* kOnEndContact = "onEndContact";
inline constexpr const char* kOnDraw = "onDraw";

}  // namespace physics_names
