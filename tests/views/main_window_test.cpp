// The main window over SDL's dummy video driver: the key table, zoom and its
// limits, pointer scaling, rotation, screenshots, activation events and
// character input, and the main loop taking one desktop event per pass.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "graphics/image_codec.h"
#include "host/main_window.h"
#include "platform/sdl_window.h"
#include "tests/views/view_app.h"
#include "views/sk_event.h"

#include "tests/views/desktop_events.h"

namespace qv_views_test {
namespace {

struct key_case {
  const char* name;
  DesktopKey key;
  int code;
};

class KeyTableTest : public ::testing::TestWithParam<key_case> {};

TEST_P(KeyTableTest, MapsToTheDeviceCode) { EXPECT_EQ(quorvin::mapVirtualKey(GetParam().key), GetParam().code); }

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(key_case{"F1", DesktopKey::f1, 1}, key_case{"F2", DesktopKey::f2, 2},
                      key_case{"F3", DesktopKey::f3, 5}, key_case{"F4", DesktopKey::f4, 6},
                      key_case{"End", DesktopKey::end, 6}, key_case{"Escape", DesktopKey::escape, 4},
                      key_case{"Clear", DesktopKey::clear, 4}, key_case{"Backspace", DesktopKey::backspace, 28},
                      key_case{"Enter", DesktopKey::enter, 23}, key_case{"KeypadEnter", DesktopKey::keypad_enter, 23},
                      key_case{"Up", DesktopKey::up, 19}, key_case{"Down", DesktopKey::down, 20},
                      key_case{"Left", DesktopKey::left, 21}, key_case{"Right", DesktopKey::right, 22},
                      key_case{"Home", DesktopKey::home, 3}, key_case{"Keypad0", DesktopKey::keypad0, 7},
                      key_case{"Keypad1", DesktopKey::keypad1, 8}, key_case{"Keypad2", DesktopKey::keypad2, 9},
                      key_case{"Keypad3", DesktopKey::keypad3, 10}, key_case{"Keypad4", DesktopKey::keypad4, 11},
                      key_case{"Keypad5", DesktopKey::keypad5, 12}, key_case{"Keypad6", DesktopKey::keypad6, 13},
                      key_case{"Keypad7", DesktopKey::keypad7, 14}, key_case{"Keypad8", DesktopKey::keypad8, 15},
                      key_case{"Keypad9", DesktopKey::keypad9, 16}, key_case{"F11", DesktopKey::f11, 0},
                      key_case{"F12", DesktopKey::f12, 0}, key_case{"LetterI", DesktopKey::letter_i, 0},
                      key_case{"Other", DesktopKey::other, 0}),
    [](const auto& info) { return std::string(info.param.name); });



// An application with a main window on SDL's dummy driver and a Window
// whose handlers print what they receive.
class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    EXPECT_TRUE(app.host().createMainWindow(error)) << error;
    main = app.host().mainWindow();
    EXPECT_EQ(app.run(u"var w = new Quorvin.Window(\"w\"); function log(t) { = t + \";\"; }"
                      u"w.onPointerPressed = function(v, x, y) { log(\"press \" + x + \",\" + y); return true; };"
                      u"w.onChar = function(v, ch) { log(\"char \" + ch); return true; };"
                      u"w.onForeground = function(v) { log(\"fore\"); };"
                      u"w.onBackground = function(v) { log(\"back\"); };"
                      u"w.onOrientationChanged = function(v, o) { log(o); };"),
              "");
  }
  std::string out(const std::function<void()>& act) { return app.printedDuring(act); }
  // The size of the desktop window itself: the main window's is the only
  // one open.
  std::pair<int, int> desktop_window_size() {
    SDL_Window* window = nullptr;
    for (uint32_t id = 1; id < 100000 && !window; ++id) window = SDL_GetWindowFromID(id);
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    return {w, h};
  }

  view_app app;
  quorvin::MainWindow* main = nullptr;
};

TEST_F(MainWindowTest, ZoomStepsSkipZeroAndMinusOneAndNameTheTitle) {
  EXPECT_EQ(main->title(), "Quorvin");
  main->zoomOut();
  EXPECT_EQ(main->zoomLevel(), -2);
  EXPECT_EQ(main->title(), "Quorvin @ 1/2x");
  main->zoomIn();
  EXPECT_EQ(main->zoomLevel(), 1);
  EXPECT_EQ(main->title(), "Quorvin");
  main->handle(desktop_key(DesktopEvent::key_up, DesktopKey::plus_equals, true));
  EXPECT_EQ(main->zoomLevel(), 2);
  EXPECT_EQ(main->title(), "Quorvin @ 2x");
  main->handle(desktop_key(DesktopEvent::key_up, DesktopKey::plus_equals, false));  // without Ctrl: no zoom
  EXPECT_EQ(main->zoomLevel(), 2);
}

// The desktop window itself takes the screen's size at each zoom level.
TEST_F(MainWindowTest, DesktopWindowTakesTheZoomedScreenSize) {
  EXPECT_EQ(desktop_window_size(), std::pair(240, 320));
  main->zoomIn();
  EXPECT_EQ(desktop_window_size(), std::pair(480, 640));
  main->zoomOut();
  main->zoomOut();
  EXPECT_EQ(desktop_window_size(), std::pair(120, 160));
}

// Each zoom key with Ctrl, released at zoom 1; other keys with Ctrl keep it.
TEST_F(MainWindowTest, CtrlZoomKeysAndNoOthers) {
  const std::pair<DesktopKey, int> rows[] = {
      {DesktopKey::keypad_plus, 2}, {DesktopKey::plus_equals, 2}, {DesktopKey::letter_i, 2},
      {DesktopKey::keypad_minus, -2}, {DesktopKey::minus, -2}, {DesktopKey::letter_o, -2},
      {DesktopKey::f1, 1}, {DesktopKey::enter, 1}, {DesktopKey::other, 1},
  };
  for (auto [key, level] : rows) {
    while (main->zoomLevel() > 1) main->zoomOut();
    while (main->zoomLevel() < 1) main->zoomIn();
    main->handle(desktop_key(DesktopEvent::key_up, key, true));
    EXPECT_EQ(main->zoomLevel(), level) << int(key);
  }
}

TEST_F(MainWindowTest, ZoomStaysWithinAUsableWindow) {
  for (int i = 0; i < 100; ++i) main->zoomIn();
  int w, h;
  main->clientSize(&w, &h);
  EXPECT_LE(h, quorvin::MainWindow::kMaxClientSide);
  EXPECT_EQ(main->zoomLevel(), quorvin::MainWindow::kMaxClientSide / 320);
  for (int i = 0; i < 200; ++i) main->zoomOut();
  main->clientSize(&w, &h);
  EXPECT_GE(w, quorvin::MainWindow::kMinClientSide);
  EXPECT_EQ(main->zoomLevel(), -(240 / quorvin::MainWindow::kMinClientSide));
}

// A screen of 256 x 128 reaches both limits exactly: 8192 wide at zoom 32,
// 32 high at zoom 1/4; turned, 128 x 256 reaches them with its other sides.
// A side at a limit is usable.
TEST(MainWindowZoom, ASideExactlyAtALimitIsTaken) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (auto [width, height] : {std::pair{256, 128}, std::pair{128, 256}}) {
    view_app app("portrait", "[display]\nwidth=" + std::to_string(width) + "\nheight=" + std::to_string(height) + "\n");
    std::string error;
    ASSERT_TRUE(app.host().createMainWindow(error)) << error;
    quorvin::MainWindow* main = app.host().mainWindow();
    int w, h;
    for (int i = 0; i < 40; ++i) main->zoomIn();
    main->clientSize(&w, &h);
    EXPECT_EQ(main->zoomLevel(), 32) << width;
    EXPECT_EQ(std::max(w, h), quorvin::MainWindow::kMaxClientSide) << width;
    for (int i = 0; i < 40; ++i) main->zoomOut();
    main->clientSize(&w, &h);
    EXPECT_EQ(main->zoomLevel(), -4) << width;
    EXPECT_EQ(std::min(w, h), quorvin::MainWindow::kMinClientSide) << width;
  }
}

TEST_F(MainWindowTest, PointerCoordinatesFollowTheZoom) {
  main->zoomIn();
  EXPECT_EQ(out([&] { main->handle(desktop_event(DesktopEvent::button_down, 101, 33)); }), "press 50,16;");
  EXPECT_TRUE(main->pointerDown());
  main->handle(desktop_event(DesktopEvent::button_up, 101, 33));
  main->zoomOut();
  main->zoomOut();
  EXPECT_EQ(out([&] { main->handle(desktop_event(DesktopEvent::button_down, 101, 33)); }), "press 202,66;");
  // Moves without a press held by the window are not delivered.
  main->handle(desktop_event(DesktopEvent::button_up, 1, 1));
  EXPECT_EQ(out([&] { main->handle(desktop_event(DesktopEvent::pointer_moved, 5, 5)); }), "");
}

TEST_F(MainWindowTest, F11RotatesOnlyToAcceptedOrientations) {
  EXPECT_EQ(out([&] { main->handle(desktop_key(DesktopEvent::key_up, DesktopKey::f11)); }), "");
  app.run(u"w.orientation = [#portrait, #landscape-left];");
  EXPECT_EQ(out([&] { main->handle(desktop_key(DesktopEvent::key_up, DesktopKey::f11)); }), "landscape-left;");
  EXPECT_EQ(app.host().screenWidth(), 320);
  EXPECT_EQ(app.root()->getBitmap().width(), 320);
  EXPECT_EQ(desktop_window_size(), std::pair(320, 240));
  EXPECT_EQ(out([&] { main->handle(desktop_key(DesktopEvent::key_up, DesktopKey::f11)); }), "portrait;");
}

TEST_F(MainWindowTest, F12SavesTheWindowBitmapAsPng) {
  app.root()->resizeBitmap(0, 0, 0);
  EXPECT_FALSE(main->saveScreenshot());  // nothing to save
  app.root()->resizeBitmap(240, 320, 0);
  *app.root()->getBitmap().getAddr32(3, 4) = 0xFF102030;
  // The first and the last row are copied too.
  *app.root()->getBitmap().getAddr32(5, 0) = 0xFF405060;
  *app.root()->getBitmap().getAddr32(239, 319) = 0xFF708090;
  main->handle(desktop_key(DesktopEvent::key_up, DesktopKey::f12));
  SkBitmap saved;
  ASSERT_TRUE(SkImageDecoder::DecodeFile(app.folder.file("screenshot.png").c_str(), &saved, 1,
                                         SkImageDecoder::kDecodePixels_Mode));
  EXPECT_EQ(saved.width(), 240);
  EXPECT_EQ(*saved.getAddr32(3, 4), 0xFF102030u);
  EXPECT_EQ(*saved.getAddr32(0, 0), 0xFF000000u);
  EXPECT_EQ(*saved.getAddr32(5, 0), 0xFF405060u);
  EXPECT_EQ(*saved.getAddr32(239, 319), 0xFF708090u);
}

TEST_F(MainWindowTest, ActivationSendsForegroundOnlyAfterAPause) {
  EXPECT_EQ(out([&] {
              main->handle(desktop_event(DesktopEvent::activated));
              main->handle(desktop_event(DesktopEvent::activated));
              main->handle(desktop_event(DesktopEvent::deactivated));
              main->handle(desktop_event(DesktopEvent::deactivated));
              main->handle(desktop_event(DesktopEvent::activated));
            }),
            "fore;back;back;fore;");
}

TEST_F(MainWindowTest, TextArrivesAsUtf16UnitsAboveControlCharacters) {
  auto text = [](const char* utf8) {
    DesktopEvent e = desktop_event(DesktopEvent::text_input);
    std::snprintf(e.text, sizeof e.text, "%s", utf8);
    return e;
  };
  EXPECT_EQ(out([&] { main->handle(text("a\xc3\xa9\r")); }), "char 97;char 233;");
  EXPECT_EQ(out([&] { main->handle(text("\xf0\x9f\x98\x80")); }), "char 55357;char 56832;");
}

TEST_F(MainWindowTest, TheLoopTakesOneEventPerPassAndEndsOnClose) {
  app.run(u"var passes = 0; w.onProcess = function(v) { passes += 1; return 2; };");
  ASSERT_TRUE(pushDesktopEvent(desktop_event(DesktopEvent::button_down, 7, 8)));
  ASSERT_TRUE(pushDesktopEvent(desktop_event(DesktopEvent::button_up, 7, 8)));
  ASSERT_TRUE(pushDesktopEvent(desktop_event(DesktopEvent::close)));
  std::string log = out([&] { app.host().run(*app.root()); });
  EXPECT_EQ(log, "press 7,8;");
  EXPECT_EQ(app.run(u"= passes;"), "3");  // the pass that took the close still ends
  EXPECT_TRUE(app.host().quitRequested());
}

// The host shows the picture through its main window: a repaint the zoom
// asked for is done.
TEST_F(MainWindowTest, TheHostsPresentShowsThePicture) {
  main->zoomIn();
  ASSERT_TRUE(main->repaintPending());
  app.host().present();
  EXPECT_FALSE(main->repaintPending());
}

TEST_F(MainWindowTest, QueuedViewEventsAreServicedOncePerPeriod) {
  app.run(u"w.onKeyPressed = function(v, k) { log(\"queued \" + k); return true; };");
  SkEvent::post(new SkEvent(kKeyDownEventType, 3), app.root()->getSinkID());
  SkEvent::post(new SkEvent(kKeyDownEventType, 4), app.root()->getSinkID());
  EXPECT_EQ(out([&] { main->handleOneEvent(); }), "queued home;");
  EXPECT_EQ(out([&] { main->handleOneEvent(); }), "");  // within the period
  app.clock.time += quorvin::MainWindow::kEventQueuePeriodMs;
  EXPECT_EQ(out([&] { main->handleOneEvent(); }), "queued back;");
}

// A base folder whose name holds a backslash (a plain character of a file
// name here): the host reads the manifest in the folder as written, while
// every path the application resolves takes the backslash for a separator,
// so its files live in shots/day/. The screenshot goes there too.
TEST(MainWindowFolderTest, ScreenshotGoesWhereTheApplicationsPathsResolve) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  installHostBindings();
  installViewModules();
  qvtest::scratch_folder folder;
  folder.write("shots\\day/demo.app", "main: main.qv\nuses: ui\n");
  folder.write("shots/day/demo/main.qv", "var w = new Quorvin.Window(\"w\");\n");
  host_session session(folder, "demo.app", nullptr, folder.file("shots\\day/"));
  ASSERT_NE(session.host->app(), nullptr) << session.text();
  ASSERT_TRUE(session.host->loadApplication()) << session.text();
  std::string error;
  ASSERT_TRUE(session.host->createMainWindow(error)) << error;
  EXPECT_TRUE(session.host->mainWindow()->saveScreenshot());
  EXPECT_TRUE(folder.exists("shots/day/screenshot.png"));
  EXPECT_FALSE(folder.exists("shots\\day/screenshot.png"));
}

}  // namespace
}  // namespace qv_views_test
