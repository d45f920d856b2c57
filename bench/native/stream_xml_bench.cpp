// Script-level reading through the Stream class: XMLScanner over documents
// of 1, 2 and 4 MB, and readln over in-memory texts of growing line counts.
// Both should grow linearly with the input.
#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "core/utf8.h"
#include "engine/member_access.h"
#include "engine/stream_object.h"
#include "engine/stream_string.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "runtime/runtime_library.h"

namespace {

// Times reading through script objects by running two small script functions, one counting XML
// tokens and one counting lines. The script_vm constructor compiles this source and runs the
// module, after which call finds a function by name on the global object, wraps the text in a
// Stream and returns the function's count. The VM and the text are made before the timed loop, but
// every call makes a new stream, so each iteration reads from the start.
const char16_t script[] =
    u"function tokens(s) {"
    u"  s.encoding = \"utf8\";"
    u"  var x = new XMLScanner(s), n = 0;"
    u"  for (var t = x.token(); t > 0; t = x.token()) { x.value; n++; }"
    u"  return n;"
    u"}"
    u"function lines(s) {"
    u"  var n = 0;"
    u"  while (s.readln() !== undefined) n++;"
    u"  return n;"
    u"}";

// A new VM with the runtime library installed.
nlv::VM* runtime_vm() {
  nlv::install_runtime_library();
  return new nlv::VM(nlv::vm_allow_all, 4 << 20, 4 << 20, 32768);
}

// A VM with the two functions above.
class script_vm {
 public:
  script_vm() : vm_(runtime_vm()) {
    // The wrapper holds one reference to the VM, given back by release in the destructor.
    vm_->add_ref();
    nlv::string_i_stream source(script, int(std::char_traits<char16_t>::length(script)));
    vm_->compiler_ptr->attach_input(&source);
    nlv::value module = nlv::compile_module(vm_->global_scope(), false, 0);
    // Running the module is what defines the two functions; call looks them up afterwards.
    vm_->call_with_argv(nlv::null_value, module, 0, nullptr);
    // The source is a local of this constructor, so the compiler's pointer to it has to be cleared
    // before it goes out of scope.
    vm_->compiler_ptr->input = nullptr;
  }
  ~script_vm() { vm_->release(); }

  // Calls the function with a new in-memory Stream over the text.
  int64_t call(const char* function, const std::u16string& text) {
    nlv::value fn = nlv::undefined_value;
    nlv::get_property(*vm_, vm_->global_object(), nlv::symbol_value_of(function), &fn);
    nlv::value s = nlv::make_stream_object(*vm_, new nlv::string_stream_sd(text.data(), int(text.size())));
    nlv::value n = vm_->call_with_argv(nlv::null_value, fn, 1, &s);
    // A result that is not an integer is reported as -1, which shows up in the benchmark's
    // counter.
    return nlv::is_int(n) ? nlv::int_of(n) : -1;
  }

 private:
  nlv::VM* vm_;
};

// The size is counted in UTF-16 units: an argument of 1 appends items until there are at least
// 1048576 units, passing that by less than one item before the closing tag is added.
std::u16string document(int64_t megabytes) {
  const std::u16string item =
      u"<item id='n42' class=big>Some text &amp; more text<!-- note --><b>bold</b></item>\n";
  std::u16string doc = u"<?xml version='1.0'?>\n<items>\n";
  while (doc.size() < size_t(megabytes) << 20) doc += item;
  return doc + u"</items>\n";
}

void BM_XmlScannerOverStream(benchmark::State& state) {
  script_vm vm;
  std::u16string doc = document(state.range(0));
  int64_t tokens = 0;
  for (auto _ : state) tokens = vm.call("tokens", doc);
  state.counters["tokens"] = double(tokens);
  // The document is plain ASCII, so its unit count equals its length in UTF-8 bytes.
  state.SetBytesProcessed(state.iterations() * int64_t(doc.size()));
}
BENCHMARK(BM_XmlScannerOverStream)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_StreamReadln(benchmark::State& state) {
  script_vm vm;
  std::u16string text;
  // Each line is 40 characters plus CR and LF, so 100000 lines make 4.2 million units.
  for (int64_t i = 0; i < state.range(0); ++i) text += u"a line of forty characters, more or less\r\n";
  int64_t lines = 0;
  for (auto _ : state) lines = vm.call("lines", text);
  state.counters["lines"] = double(lines);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StreamReadln)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
