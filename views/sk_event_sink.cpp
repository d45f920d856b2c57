#include "views/sk_event_sink.h"

#include <mutex>
#include <unordered_map>

namespace {

// The registry: the last ID handed out and the live sinks by ID (a map, so
// a click's lookup on every pointer move costs no walk over all views).
struct sink_registry {
  std::mutex lock;
  uint32_t lastID = 0;
  std::unordered_map<uint32_t, SkEventSink*> sinks;
};

sink_registry& registry() {
  static sink_registry r;
  return r;
}

}  // namespace

SkEventSink::SkEventSink() {
  sink_registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  fID = ++r.lastID;
  r.sinks.emplace(fID, this);
}

SkEventSink::~SkEventSink() {
  while (fTags) {
    SkTagList* next = fTags->fNext;
    delete fTags;
    fTags = next;
  }
  sink_registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.sinks.erase(fID);
}

SkEventSink* SkEventSink::findByID(uint32_t id) {
  if (id == 0) return nullptr;
  sink_registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto at = r.sinks.find(id);
  return at == r.sinks.end() ? nullptr : at->second;
}

SkTagList* SkEventSink::findTag(uint8_t tag) const {
  for (SkTagList* t = fTags; t; t = t->fNext)
    if (t->fTag == tag) return t;
  return nullptr;
}

void SkEventSink::addTag(SkTagList* entry) {
  if (!entry) return;
  entry->fNext = fTags;
  fTags = entry;
}

void SkEventSink::removeTag(uint8_t tag) {
  for (SkTagList** at = &fTags; *at; at = &(*at)->fNext) {
    if ((*at)->fTag == tag) {
      SkTagList* gone = *at;
      *at = gone->fNext;
      delete gone;
      return;
    }
  }
}
