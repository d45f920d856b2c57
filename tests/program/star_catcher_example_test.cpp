// The star catcher game (examples/star_catcher), run in-process and headless
// on a clock that moves 40 ms per main-loop pass, played by pushed key and
// pointer events: Enter starts a game, a tap and the arrow keys move the
// basket under falling stars, three missed stars end it. Its log, the
// high-score row its database keeps, and its last frame (the game-over
// board over the tiles) against the golden image, tolerance 1 per channel.
// QV_UPDATE_GOLDENS=1 in the environment writes the golden image anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "../graphics/canvas_test_util.h"
#include "host/host_bindings.h"
#include "host/main_window.h"
#include "platform/sdl_window.h"
#include "tests/host/host_session.h"
#include "tests/services/sensor_script_app.h"
#include "tests/scratch_folder.h"
#include "views/sk_window.h"

namespace {

using qv_host_test::host_session;
using qv_host_test::manual_clock;

const std::string kExample = std::string(QV_TEST_DATA) + "/../../../examples/star_catcher";

DesktopEvent key(DesktopEvent::Kind kind, DesktopKey k) {
  DesktopEvent e;
  e.kind = kind;
  e.key = k;
  return e;
}

DesktopEvent at(DesktopEvent::Kind kind, int x, int y) {
  DesktopEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  return e;
}

TEST(StarCatcherExample, PlayedHeadlessItEndsOnTheGoldenImage) {
  installHostBindings();
  services_testing::installModules();
  qvtest::scratch_folder folder;
  std::filesystem::copy(kExample, folder.path(), std::filesystem::copy_options::recursive);
  manual_clock clock;
  host_session session(folder, "star_catcher.app", &clock);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  ASSERT_TRUE(session.host->createMainWindow(error)) << error;
  // Window pixels: the board starts below the 24-pixel header; one metre of
  // the world is 16 pixels.
  const std::map<int, DesktopEvent> play = {
      {3, key(DesktopEvent::key_down, DesktopKey::enter)},
      {4, key(DesktopEvent::key_up, DesktopKey::enter)},
      {10, at(DesktopEvent::button_down, 56, 200)},
      {11, at(DesktopEvent::button_up, 56, 200)},
      {62, key(DesktopEvent::key_down, DesktopKey::right)},
      {90, key(DesktopEvent::key_up, DesktopKey::right)},
  };
  session.host->passObserver = [&](int passes) {
    clock.time += 40;
    if (auto event = play.find(passes); event != play.end()) pushDesktopEvent(event->second);
    return passes < 260;
  };
  ASSERT_TRUE(session.host->loadApplication());
  EXPECT_EQ(session.text(), "started\ngame started\ncaught, 1\ncaught, 2\ngame over: 2 stars\nended\n");
  nlv::VM* vm = session.host->app()->vm();
  size_t before = session.text().size();
  ASSERT_TRUE(qv_host_test::run_script(*vm, u"= bestScores();"));
  EXPECT_EQ(session.text().substr(before), "2");
  auto* root = static_cast<SkWindow*>(session.host->app()->rootWindow());
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(matches_golden(root->getBitmap(), "star_catcher"));
}

}  // namespace
