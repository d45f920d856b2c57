#pragma once
// One loaded application: it reads the manifest, finds the application's
// folder and start-up file, creates the VM that runs the scripts and the
// module groups the manifest allows, and loads and runs the start-up script.
#include <memory>
#include <vector>

#include "core/wstr.h"
#include "host/base/host.h"
#include "host/load_result.h"
#include "host/manifest.h"
#include "host/module_groups.h"

namespace nlv {
class VM;
class compiler;
}

namespace quorvin {

class Host;
class RootWindow;

class Application final : public ::Application {
 public:
  // VM sizes of an application: 10 MiB heap growing by 160 KiB, and the
  // native API's stack of value cells.
  static constexpr size_t heap_bytes = 0xa00000;
  static constexpr size_t heap_increment_bytes = 0x28000;
  static constexpr size_t stack_cells = 0x8000;

  // Reads the manifest and, when everything is in order, creates the VM and
  // the module groups. Problems are written to the host's console.
  Application(Host& host, const tool::wstring& manifestPath);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  tool::wstring uses() const override { return uses_; }
  const tool::wstring& id() const { return id_; }
  const tool::wstring& main() const { return main_; }
  const tool::wstring& author() const { return author_; }
  const tool::wstring& folder() const { return folder_; }
  int orientation() const { return orientation_; }
  nlv::VM* vm() const { return vm_; }
  // Why the application has no VM, for the entry's own report; empty when
  // it has one.
  const tool::wstring& failure() const { return failure_; }

  // The application's root window: the first Window the start-up script
  // made; null before. Not owned (its script object owns it).
  RootWindow* rootWindow() const { return root_window_; }
  void setRootWindow(RootWindow* window) { root_window_ = window; }

  bool createVM();
  LoadResult loadFile();
  // The start-up script's top-level code ended with an uncaught error.
  bool endedByError() const { return ended_by_error_; }
  void destroyVM();

 private:
  void report(const tool::wstring& text);

  Host& host_;
  nlv::VM* vm_ = nullptr;
  nlv::compiler* own_compiler_ = nullptr;  // made here when the VM had none
  // In the order they were made; released in the reverse order, before the VM.
  std::vector<std::unique_ptr<ModuleGroup>> groups_;
  tool::wstring uses_;
  tool::wstring main_;
  tool::wstring id_;
  tool::wstring author_;
  tool::wstring folder_;
  tool::wstring failure_;
  int orientation_ = 0;
  bool ended_by_error_ = false;
  RootWindow* root_window_ = nullptr;
};

// Loads one script file into the VM: a ".qv" source is compiled and run, any
// other name is loaded as a compiled file (with "c" appended unless it ends
// in "c"). A source that does not compile, or a file that cannot be opened
// or loaded, is not loaded. An error that ends the top-level code goes to
// the script's "onError" or the VM's error stream and gives ended_by_error.
LoadResult loadScriptFile(Host& host, nlv::VM& vm, const tool::wstring& path);

// The class "Quorvin" (the namespace of the user-interface classes), once
// the class registry can define it; installed at start-up.
inline nlv::value (*defineQuorvinClass)(nlv::VM& vm) = nullptr;

}  // namespace quorvin
