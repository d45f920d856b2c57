// The falling-boxes example (examples/falling_boxes), run in-process and
// headless for a fixed number of main-loop passes: its log, and its last
// frame, tiles with the debug drawing of the world over them, against the
// golden image (tolerance 1 per channel). QV_UPDATE_GOLDENS=1 in the
// environment writes the golden image anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../graphics/canvas_test_util.h"
#include "host/host_bindings.h"
#include "tests/services/sensor_script_app.h"
#include "host/main_window.h"
#include "tests/host/host_session.h"
#include "tests/scratch_folder.h"
#include "views/sk_window.h"

namespace {

using qv_host_test::host_session;
using qv_host_test::manual_clock;

// The test data folder's parent is tests/physics (the data folder itself may
// not exist, and a path cannot pass through a missing folder).
const std::string kTestFolder = std::string(QV_TEST_DATA).substr(0, std::string(QV_TEST_DATA).rfind('/'));
const std::string kExample = kTestFolder + "/../../examples/falling_boxes";

TEST(FallingBoxesExample, HeadlessFramesEndOnTheGoldenImage) {
  installHostBindings();
  services_testing::installModules();
  qvtest::scratch_folder folder;
  std::filesystem::copy(kExample, folder.path(), std::filesystem::copy_options::recursive);
  manual_clock clock;
  host_session session(folder, "falling_boxes.app", &clock);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  ASSERT_TRUE(session.host->createMainWindow(error)) << error;
  session.host->passObserver = [](int passes) { return passes < 60; };
  ASSERT_TRUE(session.host->loadApplication());
  EXPECT_EQ(session.text(),
            "falling boxes: 16 bodies, 2 joints\nafter 50 steps: 35 contacts began\nended\n");
  auto* root = static_cast<SkWindow*>(session.host->app()->rootWindow());
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(matches_golden(root->getBitmap(), "debug_draw_falling_boxes"));
}

}  // namespace
