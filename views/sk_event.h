#pragma once
// Events passed between the window and its views: a type text, a 32-bit
// value and optional named scalars, delivered to an event sink (a view).
// A type of at most four bytes whose packed form has its top bit clear is
// kept inline in the type word (shifted left, lowest bit set); any other is
// a heap copy, so "click" never equals a four-byte type. Events addressed to
// sink IDs wait in one process-wide queue, served by processDueEvents.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SkEvent {
 public:
  // len 0: up to the terminating zero.
  explicit SkEvent(const char* type, size_t len = 0);
  SkEvent(const char* type, int32_t value) : SkEvent(type) { fValue = value; }
  ~SkEvent();
  SkEvent(const SkEvent&) = delete;
  SkEvent& operator=(const SkEvent&) = delete;

  bool hasType(const char* text, size_t len = 0) const;
  bool isInlineType() const { return fType & 1; }
  int32_t getFast32() const { return fValue; }
  void setFast32(int32_t v) { fValue = v; }

  void setScalar(const char* name, float value);
  // False (out untouched) when the event has no scalar of that name.
  bool findScalar(const char* name, float* out) const;

  // Appends the event to the queue for the sink; the queue owns it.
  static void post(SkEvent* event, uint32_t targetID);
  // Delivers the first queued event to its sink (dropped when the sink is
  // gone) and deletes it; true while events are left.
  static bool processDueEvents();

 private:
  uintptr_t fType;
  int32_t fValue = 0;
  std::vector<std::pair<std::string, float>> fScalars;
  uint32_t fTargetID = 0;
  SkEvent* fNext = nullptr;
};

// The type texts the window sends: key pressed, key released, character.
inline constexpr char kKeyDownEventType[] = "key\x01";
inline constexpr char kKeyUpEventType[] = "key\x0f";
inline constexpr char kCharEventType[] = "\x0c" "har";
