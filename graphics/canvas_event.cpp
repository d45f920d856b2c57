/*
 * Keeps one table from a canvas's address to its count of open events and a flag that the first
 * event sets and closing leaves set. Events may nest, since they are counted.
 */
#include "graphics/canvas_event.h"

#include <unordered_map>

namespace {

struct canvas_state {
  int open_events = 0;
  bool event_bound = false;
};

std::unordered_map<const void*, canvas_state>& canvases() {
  static std::unordered_map<const void*, canvas_state> all;
  return all;
}

}  // namespace

void canvasCreated(SkCanvas* canvas) { canvases()[canvas] = canvas_state{}; }

void canvasDestroyed(SkCanvas* canvas) { canvases().erase(canvas); }

canvas_event::canvas_event(SkCanvas* canvas) : fCanvas(canvas) {
  auto it = canvases().find(canvas);
  if (it == canvases().end()) return;
  it->second.event_bound = true;
  ++it->second.open_events;
}

canvas_event::~canvas_event() {
  // The canvas may have been destroyed during the event, so its entry is looked up again, not
  // remembered from the constructor.
  auto it = canvases().find(fCanvas);
  if (it != canvases().end() && it->second.open_events > 0) --it->second.open_events;
}

SkCanvas* canvasForScripts(void* native) {
  auto it = canvases().find(native);
  if (it == canvases().end()) return nullptr;
  if (it->second.event_bound && it->second.open_events == 0) return nullptr;
  return static_cast<SkCanvas*>(native);
}
