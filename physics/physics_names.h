#pragma once
// The physics classes' messages and names, as scripts see them. Messages
// the library's older interface never had (refusals of input the library
// would abort on) are marked as this module's own.
namespace physics_names {

inline constexpr const char* kDisposed = "Disposed object exception";
inline constexpr const char* kWorldLocked = "World is locked during callbacks";
inline constexpr const char* kSymbolExpected = "Symbol expected";
inline constexpr const char* kUnknownBodyType = "Unknown bodyType";
inline constexpr const char* kShapeExpected = "Instance of Shape expected";
inline constexpr const char* kBodyExpected = "Instance of Body expected";
inline constexpr const char* kJointExpected = "Instance of Joint expected";
inline constexpr const char* kCanvasExpected = "Instance of Canvas expected";
inline constexpr const char* kNumberRequiredX = "Number required (x)";
inline constexpr const char* kNumberRequiredY = "Number required (y)";
inline constexpr const char* kStaticDensity = "Static body expected zero density!";

// This module's own refusals.
inline constexpr const char* kNotFinite = "Finite number expected";
inline constexpr const char* kOtherWorld = "Body belongs to another world";
inline constexpr const char* kIterationsRange = "Iteration count out of range";
inline constexpr const char* kShapeEmpty = "Shape has no area";
inline constexpr const char* kNotAvailable = "Not available";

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
