// The text editing example (examples/text_edit) run in-process through the
// main window with pushed desktop events: a click gives the text view the
// focus, typed text, backspace and the arrows edit it, and the status line
// follows the caret.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/main_window.h"
#include "platform/sdl_window.h"
#include "tests/views/view_app.h"

#include "tests/views/desktop_events.h"
#include "tests/views/view_modules.h"
#include "tests/scratch_folder.h"

namespace qv_views_test {
namespace {

const std::string kExample = std::string(QV_TEST_DATA) + "/../../../examples/text_edit";

TEST(TextEditExample, PushedEventsEditTheText) {
  installHostBindings();
  installViewModules();
  qvtest::scratch_folder folder;
  manual_clock clock;
  std::filesystem::copy(kExample, folder.path(), std::filesystem::copy_options::recursive);
  host_session session(folder, "text_edit.app", &clock);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  ASSERT_TRUE(session.host->createMainWindow(error)) << error;
  const DesktopEvent script[] = {
      desktop_event(DesktopEvent::button_down, 100, 100), desktop_event(DesktopEvent::button_up, 100, 100),
      desktop_key(DesktopEvent::key_down, DesktopKey::end),
      desktop_text("Hello wrld!!"),
      desktop_key(DesktopEvent::key_down, DesktopKey::backspace),
      desktop_key(DesktopEvent::key_down, DesktopKey::left), desktop_key(DesktopEvent::key_down, DesktopKey::left),
      desktop_key(DesktopEvent::key_down, DesktopKey::left), desktop_key(DesktopEvent::key_down, DesktopKey::left),
      desktop_text("o"),
      // A character beyond U+FFFF arrives as two units and goes in whole.
      desktop_key(DesktopEvent::key_down, DesktopKey::end), desktop_text("\xF0\x9F\x98\x80"),
      desktop_key(DesktopEvent::key_down, DesktopKey::escape),
  };
  size_t next = 0;
  session.host->passObserver = [&](int passes) {
    if (next < std::size(script)) pushDesktopEvent(script[next++]);
    return passes < 100;
  };
  ASSERT_TRUE(session.host->loadApplication());
  EXPECT_EQ(session.text().substr(0, 35), "started\ntext: Edit me: Hello world!");
  EXPECT_EQ(session.text().substr(session.text().size() - 7), "\nended\n");
  size_t before = session.text().size();
  ASSERT_TRUE(qv_host_test::run_script(*session.host->app()->vm(),
                                       u"= [status.caret, editor.text.length, editor.text.charCodeAt(21), "
                                       u"editor.text.charCodeAt(22)];"));
  EXPECT_EQ(session.text().substr(before), "caret 0:23 at 23,23,55357,56832");
}

}  // namespace
}  // namespace qv_views_test
