#pragma once
// Desktop events as the tests push them into the main window: a pointer or
// plain event at a place, a key, and typed text.
#include <cstring>

#include "platform/desktop_input.h"

namespace qv_views_test {

inline DesktopEvent desktop_event(DesktopEvent::Kind kind, int x = 0, int y = 0) {
  DesktopEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  return e;
}

inline DesktopEvent desktop_key(DesktopEvent::Kind kind, DesktopKey k, bool ctrl = false) {
  DesktopEvent e = desktop_event(kind);
  e.key = k;
  e.ctrl = ctrl;
  return e;
}

inline DesktopEvent desktop_text(const char* utf8) {
  DesktopEvent e = desktop_event(DesktopEvent::text_input);
  std::strncpy(e.text, utf8, sizeof e.text - 1);
  return e;
}

}  // namespace qv_views_test
