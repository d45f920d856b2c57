#pragma once
// Event sinks: reference-counted receivers of events with a process-wide
// unique sink ID (from 1, never reused), registered so that findByID finds
// a live sink again from its ID, and carrying a list of tags (a view's
// layout hangs in one).
#include <cstdint>

#include "graphics/sk_refcnt.h"

class SkEvent;

// One entry of a sink's tag list; deleted through its virtual destructor.
class SkTagList {
 public:
  explicit SkTagList(uint8_t tag) : fTag(tag) {}
  virtual ~SkTagList() = default;
  SkTagList(const SkTagList&) = delete;
  SkTagList& operator=(const SkTagList&) = delete;

  SkTagList* fNext = nullptr;
  uint16_t fExtra16 = 0;
  uint8_t fExtra8 = 0;
  uint8_t fTag;
};

class SkEventSink : public SkRefCnt {
 public:
  SkEventSink();
  ~SkEventSink() override;

  uint32_t getSinkID() const { return fID; }
  virtual bool handleEvent(const SkEvent&) { return false; }
  virtual bool query(SkEvent*) { return false; }

  // Null for 0 or an ID no live sink has.
  static SkEventSink* findByID(uint32_t id);
  static bool deliver(SkEventSink* sink, const SkEvent& event) { return sink->handleEvent(event); }

  SkTagList* findTag(uint8_t tag) const;
  // Links the entry at the front; the sink owns it from then on.
  void addTag(SkTagList* entry);
  // Unlinks and deletes the first entry with the tag, if any.
  void removeTag(uint8_t tag);

 private:
  uint32_t fID;
  SkTagList* fTags = nullptr;
};
