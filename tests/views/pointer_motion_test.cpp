// Pointer moves as the main loop takes them from SDL's queue: moves waiting
// one after another reach the application as one move to the latest place,
// while presses, releases, keys and characters keep their order, so a drag
// of any length ends within two passes of its release.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "host/main_window.h"
#include "platform/sdl_window.h"
#include "tests/views/desktop_events.h"
#include "tests/views/view_app.h"

namespace qv_views_test {
namespace {

SDL_Event mouse_button(uint32_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouse_motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event key_down(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

SDL_Event text_typed(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// A Window that prints each pointer, key and character event with the pass
// that handled it ("p3 drag 5,6;"), on SDL's dummy video driver.
class PointerMotionTest : public ::testing::Test {
 protected:
  PointerMotionTest() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    EXPECT_TRUE(app.host().createMainWindow(error)) << error;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_EQ(app.run(u"var w = new Quorvin.Window(\"w\"); var pass = 0;"
                      u"w.onProcess = function(v) { pass += 1; return 2; };"
                      u"function log(t) { = \"p\" + pass + \" \" + t + \";\"; }"
                      u"w.onPointerPressed = function(v, x, y) { log(\"press \" + x + \",\" + y); return true; };"
                      u"w.onPointerDragged = function(v, x, y) { log(\"drag \" + x + \",\" + y); return true; };"
                      u"w.onPointerReleased = function(v, x, y) { log(\"release \" + x + \",\" + y); return true; };"
                      u"w.onKeyPressed = function(v, k) { log(k); return true; };"
                      u"w.onChar = function(v, ch) { log(\"char \" + ch); return true; };"),
              "");
  }

  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

  // Runs passes until a pass finds the queue empty; what was printed.
  std::string run_until_idle() {
    return app.printedDuring([&] {
      app.host().passObserver = [](int passes) { return passes < 1000 && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); };
      app.host().run(*app.root());
    });
  }

  view_app app;
};

TEST_F(PointerMotionTest, LongDragEndsTwoPassesAfterItsLastMove) {
  push(mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10));
  for (int i = 1; i <= 200; ++i) push(mouse_motion(10 + i % 50, 10 + i % 70));
  push(mouse_button(SDL_MOUSEBUTTONUP, 60, 70));
  // The pass counter is read after the pass's event: the first event is
  // handled with pass 0.
  EXPECT_EQ(run_until_idle(), "p0 press 10,10;p1 drag 10,70;p2 release 60,70;");
}

TEST_F(PointerMotionTest, PressesKeysAndCharactersKeepTheirPlaceBetweenMoves) {
  push(mouse_button(SDL_MOUSEBUTTONDOWN, 1, 1));
  push(mouse_motion(2, 2));
  push(mouse_motion(3, 3));
  push(text_typed("a"));
  push(mouse_motion(4, 4));
  push(mouse_button(SDL_MOUSEBUTTONDOWN, 9, 9, SDL_BUTTON_RIGHT));  // of no use: merged away
  push(mouse_motion(5, 5));
  push(key_down(SDLK_LEFT));
  push(mouse_motion(6, 6));
  push(mouse_button(SDL_MOUSEBUTTONUP, 6, 6));
  push(mouse_motion(7, 7));  // after the release: no drag
  EXPECT_EQ(run_until_idle(), "p0 press 1,1;p1 drag 3,3;p2 char 97;p3 drag 5,5;p4 left;p5 drag 6,6;p6 release 6,6;");
}

TEST_F(PointerMotionTest, PushedDesktopMovesMergeLikeTheSystemsOwn) {
  ASSERT_TRUE(pushDesktopEvent(desktop_event(DesktopEvent::button_down, 1, 2)));
  push(mouse_motion(3, 4));
  ASSERT_TRUE(pushDesktopEvent(desktop_event(DesktopEvent::pointer_moved, 5, 6)));
  push(mouse_motion(7, 8));
  ASSERT_TRUE(pushDesktopEvent(desktop_event(DesktopEvent::pointer_moved, 9, 10)));
  ASSERT_TRUE(pushDesktopEvent(desktop_event(DesktopEvent::button_up, 9, 10)));
  EXPECT_EQ(run_until_idle(), "p0 press 1,2;p1 drag 9,10;p2 release 9,10;");
}

}  // namespace
}  // namespace qv_views_test
