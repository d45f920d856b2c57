// The scroll list example (examples/scroll_list), run in-process through
// the main window with pushed pointer events: a slow drag that ends without
// a fling, a tap that marks the row under it, and the settled screen
// compared with its golden image (QV_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "graphics/image_codec.h"
#include "host/main_window.h"
#include "platform/sdl_window.h"
#include "tests/graphics/image_test_util.h"
#include "tests/views/view_app.h"

#include "tests/views/desktop_events.h"
#include "tests/views/view_modules.h"
#include "tests/scratch_folder.h"

namespace qv_views_test {
namespace {

const std::string kExample = std::string(QV_TEST_DATA) + "/../../../examples/scroll_list";
const std::string kGolden = std::string(QV_TEST_DATA) + "/scroll_list_dragged.png";


TEST(ScrollListExampleTest, SlowDragAndTapSettleOnTheGoldenScreen) {
  installHostBindings();
  installViewModules();
  qvtest::scratch_folder folder;
  manual_clock clock;
  std::filesystem::copy(kExample, folder.path(), std::filesystem::copy_options::recursive);
  host_session session(folder, "scroll_list.app", &clock);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  ASSERT_TRUE(session.host->createMainWindow(error)) << error;

  // One entry per pass of the main loop; nothing on the empty ones.
  std::vector<std::optional<DesktopEvent>> script;
  script.push_back(desktop_event(DesktopEvent::button_down, 100, 260));
  for (int y = 250; y >= 100; y -= 10) script.push_back(desktop_event(DesktopEvent::pointer_moved, 100, y));
  for (int i = 0; i < 20; ++i) script.emplace_back();
  // A last move too small to scroll, long after the one before: no fling.
  script.push_back(desktop_event(DesktopEvent::pointer_moved, 100, 99));
  script.push_back(desktop_event(DesktopEvent::button_up, 100, 99));
  for (int i = 0; i < 20; ++i) script.emplace_back();
  script.push_back(desktop_event(DesktopEvent::button_down, 50, 70));
  script.push_back(desktop_event(DesktopEvent::button_up, 50, 70));
  for (int i = 0; i < 5; ++i) script.emplace_back();
  size_t next = 0;
  session.host->passObserver = [&](int passes) {
    if (next < script.size()) {
      if (script[next]) pushDesktopEvent(*script[next]);
      ++next;
    }
    return passes < int(script.size()) + 2;
  };
  ASSERT_TRUE(session.host->loadApplication());
  EXPECT_EQ(session.text(), "started\nrow 5 marked\nended\n");
  nlv::VM* vm = session.host->app()->vm();
  size_t before = session.text().size();
  ASSERT_TRUE(qv_host_test::run_script(*vm, u"= [list.scrollY, list.isScrolling, list[0].top];"));
  EXPECT_EQ(session.text().substr(before), "-160,false,-160");

  const SkBitmap& screen = static_cast<SkWindow*>(session.host->app()->rootWindow())->getBitmap();
  if (std::getenv("QV_UPDATE_GOLDEN")) {
    ASSERT_TRUE(SkImageEncoder::EncodeFile(kGolden.c_str(), screen, SkImageEncoder::kPNG_Type, 100));
    GTEST_SKIP() << "golden image rewritten";
  }
  SkBitmap golden;
  ASSERT_TRUE(SkImageDecoder::DecodeFile(kGolden.c_str(), &golden, 1, SkImageDecoder::kDecodePixels_Mode));
  EXPECT_TRUE(images_near(screen, golden, 1));
}

}  // namespace
}  // namespace qv_views_test
