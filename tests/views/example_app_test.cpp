// The example app with a window of views (examples/views), run in-process:
// headless for a fixed number of frames against its golden image, and
// driven through the main window with pushed pointer and key events.
// QV_UPDATE_GOLDEN=1 in the environment rewrites the golden image instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "graphics/image_codec.h"
#include "host/main_window.h"
#include "platform/sdl_window.h"
#include "tests/views/view_app.h"
#include "tests/views/view_modules.h"
#include "tests/scratch_folder.h"

namespace qv_views_test {
namespace {

const std::string kExample = std::string(QV_TEST_DATA) + "/../../../examples/views";
const std::string kGolden = std::string(QV_TEST_DATA) + "/views_example.png";

// Runs a copy of the example in a scratch folder, so that files the app writes, such as its
// screenshot, stay out of the source tree. The bindings and view modules are installed before the
// session is made.
class ExampleAppTest : public ::testing::Test {
 protected:
  ExampleAppTest() {
    installHostBindings();
    installViewModules();
    std::filesystem::copy(kExample, folder.path(), std::filesystem::copy_options::recursive);
    session = std::make_unique<host_session>(folder, "views.app", &clock);
  }
  quorvin::Host& host() { return *session->host; }
  SkWindow* root() { return static_cast<SkWindow*>(host().app()->rootWindow()); }
  std::string log() { return session->text(); }

  // The session is given the folder and the clock's address, so it is declared after them: members
  // are destroyed in reverse order, and the session goes first.
  qvtest::scratch_folder folder;
  manual_clock clock;
  std::unique_ptr<host_session> session;
};

// The largest difference of one colour channel between two pictures; -1
// when their sizes differ.
int largest_difference(const SkBitmap& a, const SkBitmap& b) {
  // A size mismatch must be caught before the loops, which read `b` at the coordinates of `a`.
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      uint32_t p = *a.getAddr32(x, y), q = *b.getAddr32(x, y);
      // Shifts 0, 8, 16 and 24 pick out the four bytes of a pixel, alpha included: 0xFF102030
      // against 0xFF132030 gives 3.
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    }
  return worst;
}

TEST_F(ExampleAppTest, HeadlessFramesMatchTheGoldenImage) {
  // The observer's answer decides whether the loop goes on. It has to be set before
  // loadApplication, which returns only when the run is over, as the "ended" in the log shows.
  host().passObserver = [](int passes) { return passes < 3; };
  ASSERT_TRUE(host().loadApplication());
  EXPECT_EQ(log(), "started\nended\n");
  ASSERT_NE(root(), nullptr);
  const SkBitmap& screen = root()->getBitmap();
  if (std::getenv("QV_UPDATE_GOLDEN")) {
    ASSERT_TRUE(SkImageEncoder::EncodeFile(kGolden.c_str(), screen, SkImageEncoder::kPNG_Type, 100));
    // Skips instead of passing, since a picture just written from this screen would prove nothing
    // when compared with it.
    GTEST_SKIP() << "golden image rewritten";
  }
  SkBitmap golden;
  ASSERT_TRUE(SkImageDecoder::DecodeFile(kGolden.c_str(), &golden, 1, SkImageDecoder::kDecodePixels_Mode));
  EXPECT_LE(largest_difference(screen, golden), 2);
  // Needed beside the upper limit: pictures of different sizes give -1, which would pass as "at
  // most 2".
  EXPECT_GE(largest_difference(screen, golden), 0);
}

TEST_F(ExampleAppTest, PushedPointerAndKeyEventsDriveIt) {
  // SDL reads the driver's name when its video starts, so this comes before the window is made;
  // the dummy driver needs no display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  ASSERT_TRUE(host().createMainWindow(error)) << error;
  auto at = [](DesktopEvent::Kind kind, int x, int y) {
    DesktopEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
  };
  auto key = [](DesktopEvent::Kind kind, DesktopKey k) {
    DesktopEvent e;
    e.kind = kind;
    e.key = k;
    return e;
  };
  // The board lies below the 40-pixel header, its margin and spacer.
  const DesktopEvent script[] = {
      at(DesktopEvent::button_down, 60, 100), at(DesktopEvent::pointer_moved, 70, 110),
      at(DesktopEvent::button_up, 80, 120),   key(DesktopEvent::key_down, DesktopKey::right),
      key(DesktopEvent::key_up, DesktopKey::right), key(DesktopEvent::key_down, DesktopKey::right),
      at(DesktopEvent::button_down, 20, 20),  key(DesktopEvent::key_up, DesktopKey::f12),
      key(DesktopEvent::key_down, DesktopKey::escape),
  };
  size_t next = 0;
  // Pushes one event per pass, so that the app gets a pass between events. The limit of 100 keeps
  // the test from hanging if the last key fails to end the run.
  host().passObserver = [&](int passes) {
    if (next < std::size(script)) pushDesktopEvent(script[next++]);
    return passes < 100;  // the back key ends it long before
  };
  ASSERT_TRUE(host().loadApplication());
  // Views report places relative to themselves: the press at (60, 100) arrives as (52, 46), which
  // puts the board's corner at (8, 54), and the release at (80, 120) gives (72, 66).
  EXPECT_EQ(log(),
            "started\nboard pressed at 52,46\nboard released at 72,66\nheader pressed at 12,12\nended\n");
  nlv::VM* vm = host().app()->vm();
  // The script's answer goes to the same log, so the length before it marks where the answer
  // starts.
  size_t before = log().size();
  ASSERT_TRUE(qv_host_test::run_script(*vm, u"= [footer.marker, board.dotX, board.dotY, header.lit];"));
  // The dot stands where the pointer moved, (70, 110) less the board's corner (8, 54), and not
  // where the button was released. No release follows the press on the header, which is still lit.
  EXPECT_EQ(log().substr(before), "2,62,56,true");
  SkBitmap shot;
  ASSERT_TRUE(SkImageDecoder::DecodeFile(folder.file("screenshot.png").c_str(), &shot, 1,
                                         SkImageDecoder::kDecodePixels_Mode));
  EXPECT_EQ(shot.width(), 240);
  EXPECT_EQ(shot.height(), 320);
}

}  // namespace
}  // namespace qv_views_test
