// An application with the view classes, made for one test: a host over a
// temporary folder with a manifest that uses "ui", a clock that only moves
// when the loop sleeps, and helpers that run script text in the
// application's VM and show what it printed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/application.h"
#include "host/host_bindings.h"
#include "host/script_errors.h"
#include "tests/host/host_session.h"
#include "views/sk_window.h"
#include "tests/views/view_modules.h"

namespace qv_views_test {

using qv_host_test::host_session;
using qv_host_test::manual_clock;
using qv_host_test::temp_folder;

class view_app {
 public:
  explicit view_app(const std::string& orientation = "portrait", const std::string& skin = "") {
    installHostBindings();
    installViewModules();
    if (!skin.empty()) {
      folder.write("skin.ini", skin);
      folder.write("quorvin.ini", "[skin]\nskin=" + folder.file("skin.ini") + "\n");
    }
    folder.write("demo.app", "main: main.qv\nuses: ui\norientation: " + orientation + "\n");
    folder.write("demo/main.qv", "var ready = true;\n");
    session = std::make_unique<host_session>(folder, "demo.app", &clock);
    session->host->loadApplication();
    vm = session->host->app()->vm();
  }

  // What the code printed; an uncaught error adds "!" and its message.
  std::string run(const std::u16string& code) {
    size_t before = session->text().size();
    bool ok = qv_host_test::run_script(*vm, code.c_str());
    if (!ok) printScriptError(*vm);
    std::string out = session->text().substr(before);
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

  temp_folder folder;
  manual_clock clock;
  std::unique_ptr<host_session> session;
  nlv::VM* vm = nullptr;
};

}  // namespace qv_views_test
