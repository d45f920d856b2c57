/*
 * Stores an event's type in a single word and carries posted events to their sinks in the order
 * they were posted. post hands the event over, so the caller must not use or delete it afterwards.
 * Each processDueEvents call takes one event off the queue, delivers it and deletes it.
 */
#include "views/sk_event.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "views/sk_event_sink.h"

namespace {

// Up to four bytes, first byte lowest; false when the text does not fit the
// inline form.
bool pack_inline(const char* text, size_t len, uint32_t* out) {
  if (len > 4) return false;
  uint32_t n = 0;
  for (size_t i = 0; i < len; ++i) n |= uint32_t(uint8_t(text[i])) << (8 * i);
  // The shift by one must not push a bit out where the word has 32 bits.
  if (n & 0x80000000u) return false;
  *out = n;
  return true;
}

struct event_queue {
  std::mutex lock;
  SkEvent* first = nullptr;
  SkEvent* last = nullptr;
};

event_queue& queue() {
  static event_queue q;
  return q;
}

}  // namespace

SkEvent::SkEvent(const char* type, size_t len) {
  if (!type) type = "";
  if (len == 0) len = std::strlen(type);
  uint32_t packed;
  if (pack_inline(type, len, &packed)) {
    // "key\x01" packs to 0x0179656B and is stored as 0x02F2CAD7.
    fType = (uintptr_t(packed) << 1) | 1;
  } else {
    char* copy = static_cast<char*>(std::malloc(len + 1));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, type, len);
    copy[len] = 0;
    // An allocated address is even, so its clear lowest bit marks the heap form that the
    // destructor frees.
    fType = reinterpret_cast<uintptr_t>(copy);
  }
}

SkEvent::~SkEvent() {
  if (!(fType & 1)) std::free(reinterpret_cast<char*>(fType));
}

bool SkEvent::hasType(const char* text, size_t len) const {
  if (len == 0) len = std::strlen(text);
  if (fType & 1) {
    uint32_t packed = uint32_t(fType >> 1);
    size_t n = 0;
    char bytes[4];
    while (n < 4 && ((packed >> (8 * n)) & 0xFF)) {
      bytes[n] = char((packed >> (8 * n)) & 0xFF);
      ++n;
    }
    return n == len && std::memcmp(bytes, text, len) == 0;
  }
  const char* heap = reinterpret_cast<const char*>(fType);
  // A zero within the first len bytes fails the match before heap[len] is read, which keeps that
  // read inside the copy. The last test rejects longer types: "clic" does not match "click".
  return std::strncmp(heap, text, len) == 0 && std::memchr(heap, 0, len) == nullptr && heap[len] == 0;
}

void SkEvent::setScalar(const char* name, float value) {
  for (auto& s : fScalars)
    if (s.first == name) {
      s.second = value;
      return;
    }
  fScalars.emplace_back(name, value);
}

bool SkEvent::findScalar(const char* name, float* out) const {
  for (const auto& s : fScalars)
    if (s.first == name) {
      *out = s.second;
      return true;
    }
  return false;
}

void SkEvent::post(SkEvent* event, uint32_t targetID) {
  if (!event) return;
  event->fTargetID = targetID;
  event->fNext = nullptr;
  event_queue& q = queue();
  std::lock_guard<std::mutex> hold(q.lock);
  if (q.last)
    q.last->fNext = event;
  else
    q.first = event;
  q.last = event;
}

bool SkEvent::processDueEvents() {
  event_queue& q = queue();
  SkEvent* event;
  {
    // The lock covers only the unlinking, so a sink may post events while it handles this one.
    std::lock_guard<std::mutex> hold(q.lock);
    event = q.first;
    if (event) {
      q.first = event->fNext;
      // Otherwise the next post would link onto a deleted event.
      if (!q.first) q.last = nullptr;
    }
  }
  if (event) {
    if (SkEventSink* sink = SkEventSink::findByID(event->fTargetID)) SkEventSink::deliver(sink, *event);
    delete event;
  }
  // Locked anew so that events posted during the delivery count too.
  std::lock_guard<std::mutex> hold(q.lock);
  return q.first != nullptr;
}
