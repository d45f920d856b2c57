// The development runner: `qvrun FILE.qv` runs the file as a module, with
// the script's standard output on stdout and the VM's error stream on
// stderr. Exits 0, or 1 after an uncaught error, which it prints as
// "name: message", a newline and the stack trace. `qvrun --list FILE.qv`
// prints the compiled code instead of running it; `qvrun --compiled
// FILE.qv` runs the code after a round trip through the compiled-file
// format, which must not change what the script does.
// With QV_FAIL_ALLOC=N in the environment the N-th counted allocation of
// the script's run fails (core/alloc_fail.h; tools/alloc_sweep.sh).
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "compiler/disasm.h"
#include "core/alloc_fail.h"
#include "core/utf8.h"
#include "engine/compiled_file.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/objects.h"
#include "engine/stream.h"
#include "engine/stream_file.h"
#include "engine/stream_memory.h"
#include "engine/stream_string.h"
#include "engine/struct.h"
#include "engine/vm.h"
#include "host/module_groups.h"
#include "tools/installed_modules.h"

namespace {

// UTF-8 text onto an open C stream that the runner keeps.
class console_stream : public nlv::stream {
 public:
  console_stream(FILE* f, const char16_t* name) : file_(f), name_(name) { set_encoder(nlv::utf8_encoder_instance()); }
  bool write_byte(tool::byte b) override { return std::fputc(b, file_) != EOF; }
  bool is_output() override { return true; }
  const char16_t* name() override { return name_; }

 private:
  FILE* file_;
  const char16_t* name_;
};

// An Error prints through its record's print form (the Error class's:
// name, ": ", message, a newline, the stack trace, a newline), without the
// empty line that makes after a trace that already ends with one; any other
// thrown value as itself.
void print_uncaught(nlv::VM& vm, nlv::stream& err) {
  nlv::value thrown = vm.registers[0];
  if (nlv::value_class_of(thrown) == &nlv::error_dispatch) {
    nlv::string_stream text(256);
    nlv::call_print_hook(vm, thrown, text, 0);
    tool::wstring t = text.text();
    int n = t.length();
    if (n >= 2 && t[n - 1] == u'\n' && t[n - 2] == u'\n') --n;
    err.put_chars(t.c_str(), t.c_str() + n);
  } else {
    err.put_value(vm, thrown);
    err.put('\n');
  }
}

enum class mode { run, list, compiled };

// The module as it comes back from its compiled file.
nlv::value through_compiled_file(nlv::VM& vm, nlv::value module, const tool::wstring& path) {
  std::string bytes;
  nlv::memory_o_stream out(bytes);
  if (!nlv::write_compiled_stream(vm, module, out)) vm.throw_error(nlv::error_writing_file);
  nlv::memory_i_stream in(bytes, path.c_str());
  nlv::value fn;
  if (!nlv::read_compiled_stream(vm.global_scope(), in, &fn)) vm.throw_error(nlv::error_bad_bytecode, path);
  return fn;
}

int run(nlv::VM& vm, const char* path, mode how) {
  console_stream out(stdout, u"stdout"), err(stderr, u"stderr");
  vm.output = &out;
  vm.error = &err;
  tool::wstring wide_path = tool::utf8_to_wstring(path, int(std::strlen(path)));
  nlv::stream* source = nlv::open_file_stream(vm, wide_path.c_str(), u"r8");
  int status = 0;
  if (!source) {
    std::fprintf(stderr, "qvrun: cannot open %s\n", path);
    status = 1;
  } else {
    try {
      vm.compiler_ptr->attach_input(source);
      nlv::value module = nlv::compile_module(vm.global_scope(), false, 0);
      if (!nlv::value_is_set(module)) {
      } else if (how == mode::list) {
        std::fputs(nlv::disassemble(vm, nlv::object_at<nlv::function_object>(module)->code).c_str(), stdout);
      } else {
        if (how == mode::compiled) module = through_compiled_file(vm, module, wide_path);
        // The allocation-failure test (core/alloc_fail.h) counts the run.
        tool::arm_allocation_failure();
        struct disarm {
          ~disarm() { tool::disarm_allocation_failure(); }
        } done;
        vm.call_with_argv(nlv::null_value, module, 0, nullptr);
      }
    } catch (const nlv::error_event&) {
      print_uncaught(vm, err);
      status = 1;
    }
    source->close_and_release();
  }
  std::fflush(stdout);
  vm.output = vm.error = nullptr;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The runtime library, then the modules that need no application: a loose
  // script has no manifest. Leaving out the others leaves out their code and
  // the shared libraries behind them (window, sound, web), which would only
  // lengthen every start. The VM gets its compiler from the runtime's set-up.
#define QV_SKIP(installer)
#define QV_INSTALL(installer) installer();
  QV_INSTALLED_MODULES(QV_SKIP, QV_INSTALL)
#undef QV_SKIP
#undef QV_INSTALL
  mode how = mode::run;
  if (argc == 3 && std::strcmp(argv[1], "--list") == 0)
    how = mode::list;
  else if (argc == 3 && std::strcmp(argv[1], "--compiled") == 0)
    how = mode::compiled;
  if (argc != 2 && how == mode::run) {
    std::fprintf(stderr, "usage: qvrun [--list | --compiled] FILE.qv\n");
    return 2;
  }
  auto* vm = new nlv::VM(nlv::vm_allow_all, 4 << 20, 4 << 20, 32768);
  vm->add_ref();
  int status;
  {
    // Every installed group, in an application's order, released in reverse.
    std::vector<std::unique_ptr<ModuleGroup>> groups;
    for (const ModuleInstall& module : installedModules()) groups.push_back(module.make(*vm, nlv::undefined_value));
    status = run(*vm, argv[argc - 1], how);
    while (!groups.empty()) groups.pop_back();
  }
  vm->release();
  return status;
}
