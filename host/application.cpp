/*
 * Takes an application from its manifest path to a running script. The constructor reads the
 * manifest, works out id, folder and start-up file and then calls createVM; a problem on the way
 * leaves vm_ null and the first message in failure_. loadFile runs the start-up file through
 * loadScriptFile, which compiles a source itself and passes other files to loadCompiledFile.
 * Teardown releases the module groups before the VM they were made on.
 */
#include "host/application.h"

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "core/codepage.h"
#include "core/file_ops.h"
#include "engine/error.h"
#include "engine/stream_file.h"
#include "engine/vm.h"
#include "host/base/virtual_path.h"
#include "host/compiled_files.h"
#include "host/script_errors.h"
#include "host/shell_host.h"
#include "platform/read_file.h"

namespace quorvin {

namespace {

// A manifest is a few lines; anything far larger is not one.
constexpr size_t max_manifest_bytes = 1 << 20;

// Keeps the dot and lowers the case, so "Main.QV" counts as a source; without a dot the result is
// empty.
tool::wstring lower_extension(const tool::wstring& path) {
  int dot = path.last_index_of(u'.');
  tool::wstring ext = dot < 0 ? tool::wstring() : path.substr(dot);
  ext.to_lower();
  return ext;
}

}  // namespace

Application::Application(Host& host, const tool::wstring& manifestPath) : host_(host), main_(manifestPath) {
  int dot = manifestPath.last_index_of(u'.');
  int slash = manifestPath.last_index_of(u'/');
  tool::wstring extension = dot < 0 ? tool::wstring() : manifestPath.substr(dot);
  // For "apps/clock.app" the slash is at 4 and the dot at 10, which gives "clock". "apps/.app"
  // gives an empty id and is refused further down.
  if (dot > slash) id_ = manifestPath.substr(slash + 1, dot - slash - 1);
  if (extension != u".app") {
    report(tool::wstring::format(u"Unsupported file extension '%s'!", extension.c_str()));
    return;
  }
  std::string text;
  if (readWholeFile(tool::utf8_of(manifestPath), max_manifest_bytes, text) != ReadStatus::ok) {
    // An empty name makes loadFile answer nothing_to_load instead of complaining about the absent
    // VM.
    main_ = tool::wstring();
    report(tool::wstring::format(u"Error opening '%s'!", manifestPath.c_str()));
    return;
  }
  Manifest manifest;
  applyManifestText(manifest, text);
  author_ = manifest.author;
  orientation_ = manifest.orientation;
  // Must be set before createVM, which picks the module groups by it.
  uses_ = manifest.uses;
  if (id_.is_empty()) {
    report(tool::wstring::format(u"Missing application id for '%s'!", manifestPath.c_str()));
    return;
  }
  folder_ = host.baseFolder() + id_;
  normalizePath(folder_, true);
  // Without a "main" line the start-up name stays the manifest path, which
  // names no file inside the application folder.
  main_ = folder_ + (manifest.hasMain ? manifest.main : manifestPath);
  setAppRoot(folder_);
  if (!tool::filesystem::is_file(main_.c_str())) {
    // Falls back to the compiled file: "main.qv" becomes "main.qvc", and main_ keeps that name so
    // that loadScriptFile takes the compiled path.
    main_ += u'c';
    if (!tool::filesystem::is_file(main_.c_str())) {
      report(tool::wstring::format(u"Startup file '%s' in '%s' not found!", folder_.c_str(),
                                   manifestPath.c_str()));
      return;
    }
  }
  createVM();
}

Application::~Application() {
  host_.clearApplication();
  while (!groups_.empty()) groups_.pop_back();
  root_window_ = nullptr;
  destroyVM();
}

void Application::report(const tool::wstring& text) {
  // Later messages reach the console, but the first one stays as the reason.
  if (failure_.is_empty()) failure_ = text;
  host_.writeText(text);
}

bool Application::createVM() {
  try {
    vm_ = new nlv::VM(nlv::vm_allow_all, heap_bytes, heap_increment_bytes, stack_cells);
  } catch (...) {
    vm_ = nullptr;
    report(u"Error creating VM! (not enough memory?)\n");
    return false;
  }
  // This reference is given back by the release in destroyVM.
  vm_->add_ref();
  if (!vm_->compiler_ptr) {
    // own_compiler_ is set only for a compiler made here, which tells destroyVM whether to free
    // it.
    vm_->compiler_ptr = own_compiler_ = nlv::create_compiler(vm_, 1 << 20, 16384);
    // Without its compiler the application could load no source file.
    if (!own_compiler_) {
      destroyVM();
      report(u"Error creating VM! (not enough memory?)\n");
      return false;
    }
  }
  vm_->input = nullptr;
  vm_->output = host_.console();
  vm_->error = host_.console();
  nlv::value quorvin = nlv::undefined_value;
  try {
    if (defineQuorvinClass) quorvin = defineQuorvinClass(*vm_);
    for (const ModuleInstall& module : installedModules())
      if (!module.uses || usesGroup(uses_, module.uses)) groups_.push_back(module.make(*vm_, quorvin));
  } catch (const nlv::error_event&) {
    // An error ends the loop: groups made so far stay, later ones are not made, and createVM still
    // returns true.
    printScriptError(*vm_);
  }
  return true;
}

void Application::destroyVM() {
  // Lets the destructor follow an explicit call or a failed createVM.
  if (!vm_) return;
  // The console belongs to the program, not to the VM: the VM must not
  // close it.
  vm_->input = vm_->output = vm_->error = nullptr;
  if (own_compiler_) {
    // Cleared before the compiler is freed, so the VM holds no pointer to it during its own
    // release.
    vm_->compiler_ptr = nullptr;
    nlv::free_compiler(own_compiler_);
    own_compiler_ = nullptr;
  }
  nlv::VM* vm = vm_;
  vm_ = nullptr;
  vm->release();
}

LoadResult Application::loadFile() {
  if (main_.is_empty()) return LoadResult::nothing_to_load;
  if (!vm_) {
    host_.writeText(u"Virtual machine not initialised!");
    return LoadResult::not_loaded;
  }
  LoadResult result = loadScriptFile(host_, *vm_, main_);
  if (result == LoadResult::not_loaded)
    host_.writeText(tool::wstring::format(u"Error loading file '%s'!", main_.c_str()));
  ended_by_error_ = result == LoadResult::ended_by_error;
  return result;
}

LoadResult loadScriptFile(Host& host, nlv::VM& vm, const tool::wstring& path) {
  if (lower_extension(path) != u".qv") {
    tool::wstring compiled = path;
    // "main" becomes "mainc", while "main.qvc" stays as it is.
    if (compiled.is_empty() || compiled[compiled.length() - 1] != u'c') compiled += u'c';
    if (!tool::filesystem::is_file(compiled.c_str())) {
      host.writeText(tool::wstring::format(u"'%s' not found!\n", compiled.c_str()));
      return LoadResult::not_loaded;
    }
    return loadCompiledFile(vm, compiled);
  }
  nlv::stream* source = nlv::open_file_stream(vm, path.c_str(), u"r8");
  if (!source) {
    host.writeText(tool::wstring::format(u"'%s' not found!\n", path.c_str()));
    return LoadResult::not_loaded;
  }
  nlv::value module{};
  // Carries the outcome past the close below, so the source stream is released whether or not
  // compiling failed.
  bool compiled = true;
  try {
    vm.compiler_ptr->attach_input(source);
    module = nlv::compile_module(vm.global_scope(), false, 0);
  } catch (const nlv::error_event&) {
    compiled = false;
    reportScriptError(vm);
  }
  source->close_and_release();
  if (!compiled) return LoadResult::not_loaded;
  if (!nlv::value_is_set(module)) return LoadResult::loaded;  // nothing but blanks and comments
  // Kept apart from the compile step because the results differ: a compile error means not_loaded,
  // an error while running means ended_by_error.
  try {
    vm.call_with_argv(nlv::null_value, module, 0, nullptr);
  } catch (const nlv::error_event&) {
    reportScriptError(vm);
    return LoadResult::ended_by_error;
  }
  return LoadResult::loaded;
}

}  // namespace quorvin
