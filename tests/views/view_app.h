// An application with the view classes, made for one test
// (tests/host/script_app.h): a manifest that uses "ui" with the given
// orientation, the skin when one is given, and a helper that shows what a
// piece of script text printed.
#pragma once

#include <functional>
#include <string>

#include "host/application.h"
#include "host/host_bindings.h"
#include "tests/host/script_app.h"
#include "tests/scratch_folder.h"
#include "tests/views/view_modules.h"
#include "views/sk_window.h"

namespace qv_views_test {

using qv_host_test::host_session;
using qv_host_test::manual_clock;

class view_app : public qv_host_test::script_app {
 public:
  explicit view_app(const std::string& orientation = "portrait", const std::string& skin = "")
      : script_app({.uses = "ui", .more = "orientation: " + orientation + "\n"},
                   [&skin](const qvtest::scratch_folder& folder) {
                     installHostBindings();
                     installViewModules();
                     if (skin.empty()) return;
                     folder.write("skin.ini", skin);
                     folder.write("quorvin.ini", "[skin]\nskin=" + folder.file("skin.ini") + "\n");
                   }) {}

  // What the code printed; an uncaught error adds "!" and its message.
  std::string run(const std::u16string& code) {
    auto [out, ok] = session->execute(code);
    if (ok) return out;
    size_t at = out.find("Error: ");
    size_t end = out.find('\n', at);
    return out.substr(0, at) + "!" + out.substr(at + 7, end - at - 7);
  }

  // What the application printed while the action ran.
  std::string printedDuring(const std::function<void()>& act) {
    size_t before = session->text().size();
    act();
    return session->text().substr(before);
  }

  quorvin::Host& host() { return *session->host; }
  SkWindow* root() { return static_cast<SkWindow*>(session->host->app()->rootWindow()); }
};

}  // namespace qv_views_test
