/*
 * Compiles one script on a VM made for the job and writes the result as a compiled file. The
 * output name is settled first, then the VM and, if it has none, a compiler are set up;
 * compile_into does the work and the teardown runs in reverse order. Failures travel back as false
 * with their message already on the sink.
 */
#include "host/compile_mode.h"

#include <string>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "core/codepage.h"
#include "engine/error.h"
#include "engine/stream_file.h"
#include "engine/stream_string.h"
#include "engine/vm.h"
#include "host/compiled_files.h"
#include "host/console_sink.h"
#include "platform/atomic_file.h"

namespace {

// The compiler's own VM: 2 MiB heap growing by 4 MiB.
constexpr size_t compile_heap_bytes = 0x200000;
constexpr size_t compile_heap_increment = 0x400000;
constexpr size_t compile_stack_cells = 0x8000;

// The error value of the result register as text.
tool::wstring error_text(nlv::VM& vm) {
  nlv::string_stream text;
  nlv::put_value(vm, vm.registers[0], text);
  return text.text();
}

bool compile_into(nlv::VM& vm, const tool::wstring& source, const tool::wstring& output, nlv::stream* sink) {
  nlv::stream* in = nlv::open_file_stream(vm, source.c_str(), u"r8");
  if (!in) {
    writeToStream(sink, tool::wstring::format(u"Cannot open '%s'\n", source.c_str()));
    return false;
  }
  std::string bytes;
  bool ok = false;
  try {
    vm.compiler_ptr->attach_input(in);
    nlv::value module = nlv::compile_module(vm.global_scope(), false, 0);
    // A source without code gives an empty compiled file.
    ok = !nlv::value_is_set(module) || compiledFileBytes(vm, module, bytes);
    if (!ok) writeToStream(sink, u"The compiled code cannot be written\n");
  } catch (const nlv::error_event&) {
    writeToStream(sink, error_text(vm));
    ok = false;
  }
  // Reached after success and after a script error alike, so the input is closed before the output
  // is begun.
  in->close_and_release();
  // Leaving here keeps an earlier output as it was, because the writer does not exist yet.
  if (!ok) return false;
  AtomicFileWriter out(tool::utf8_of(output));
  if (!out.write(bytes) || !out.commit()) {
    writeToStream(sink, tool::wstring::format(u"Cannot write '%s'\n", output.c_str()));
    return false;
  }
  return true;
}

}  // namespace

tool::wstring compiledOutputName(const tool::wstring& source) {
  int slash = source.last_index_of(u'/');
  int dot = source.last_index_of(u'.');
  // The dot counts only with at least one character of the file name before it: "src/a.nut" has
  // its slash at 3 and dot at 5 and gives "src/a.qvc", while "src/.rc" has its dot at 4 and gives
  // "src/.rc.qvc".
  tool::wstring output = dot > slash + 1 ? source.substr(0, dot) + u".qvc" : source + u".qvc";
  // A source such as "a.qvc" maps to itself.
  return output == source ? tool::wstring() : output;
}

int compileScriptFile(const tool::wstring& source, nlv::stream* sink) {
  tool::wstring output = compiledOutputName(source);
  bool ok = false;
  if (output.is_empty()) {
    writeToStream(sink, tool::wstring::format(u"The compiled file would overwrite its source '%s'\n", source.c_str()));
  } else {
    nlv::VM* vm = nullptr;
    try {
      vm = new nlv::VM(nlv::vm_allow_all, compile_heap_bytes, compile_heap_increment, compile_stack_cells);
    } catch (...) {
      writeToStream(sink, u"Error creating VM! (not enough memory?)\n");
    }
    if (vm) {
      vm->add_ref();
      nlv::compiler* own = nullptr;
      // own is set only when the compiler is created here, so the cleanup leaves alone one that
      // the VM already had.
      if (!vm->compiler_ptr) vm->compiler_ptr = own = nlv::create_compiler(vm, 1 << 20, 16384);
      ok = compile_into(*vm, source, output, sink);
      if (own) {
        // Detached before it is freed, so the VM is not released while pointing at a freed
        // compiler.
        vm->compiler_ptr = nullptr;
        nlv::free_compiler(own);
      }
      vm->release();
    }
  }
  if (!ok) writeToStream(sink, u"\nCompilation failed!\n");
  return ok ? compile_succeeded : compile_failed;
}
