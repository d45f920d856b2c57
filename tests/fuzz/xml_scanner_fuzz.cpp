// XMLScanner over a Stream of the input's bytes, as a script uses it: the
// first byte chooses word mode and the stream's encoder (raw, UTF-8 or
// UTF-16); every token is read with all its properties, with a stepBack now
// and then, until EOF or ERROR.
//
// An input's cost grows with its tokens (each is a method call, four
// property reads and up to three new Strings), so only the first
// max_input_bytes are scanned: every state of the scanner and every growth
// of its buffers is reached well inside that, and inputs near libFuzzer's
// length bound had made the harness run some tens of inputs a second.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "compiler/compile.h"
#include "core/alloc_fail.h"
#include "compiler/compiler.h"
#include "engine/error.h"
#include "engine/member_access.h"
#include "engine/roots.h"
#include "engine/stream.h"
#include "engine/stream_object.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "runtime/runtime_library.h"

namespace {

// The input's bytes; the Stream object that holds it deletes it on close.
class input_bytes final : public nlv::stream {
 public:
  input_bytes(const uint8_t* data, size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}
  int read_byte() override { return pos_ < bytes_.size() ? uint8_t(bytes_[pos_++]) : -1; }
  bool is_input() override { return true; }
  bool close() override { return true; }
  bool delete_on_close() override { return true; }

 private:
  void on_rewind() override { pos_ = 0; }
  std::string bytes_;
  size_t pos_ = 0;
};

constexpr size_t max_input_bytes = 2048;

// Only the scanner is made by script; its methods and properties are called
// from here, since inputs near the length bound yield thousands of tokens
// and an interpreted loop over them made the harness slow.
const char16_t scan_source[] = u"function make(s) { return new XMLScanner(s); }";

struct fuzz_vm {
  nlv::VM* vm;
  nlv::value make;
};

fuzz_vm& the_vm() {
  // The harness's own set-up, outside the allocation-failure sweep: a
  // failure there would leave its VM made and never kept.
  static fuzz_vm f = [] {
    tool::uncounted_allocations setup;
    nlv::install_runtime_library();
    auto* vm = new nlv::VM(nlv::vm_allow_all, 1 << 20, 1 << 20, 32768);
    vm->add_ref();
    nlv::string_i_stream source(scan_source, int(std::char_traits<char16_t>::length(scan_source)));
    vm->compiler_ptr->attach_input(&source);
    nlv::value module = nlv::compile_module(vm->global_scope(), false, 0);
    vm->call_with_argv(nlv::null_value, module, 0, nullptr);
    vm->compiler_ptr->input = nullptr;
    return fuzz_vm{vm, nlv::undefined_value};
  }();
  // Collections move the function, so it is looked up for every input.
  nlv::get_property(*f.vm, f.vm->global_object(), nlv::symbol_value_of("make"), &f.make);
  return f;
}

// The names the scan uses, interned once: symbols never move.
struct names {
  nlv::value token = nlv::symbol_value_of("token");
  nlv::value step_back = nlv::symbol_value_of("stepBack");
  nlv::value properties[4] = {nlv::symbol_value_of("value"), nlv::symbol_value_of("tag"),
                              nlv::symbol_value_of("attribute"), nlv::symbol_value_of("lineNo")};
};

nlv::value member(nlv::VM& vm, nlv::value object, nlv::value name) {
  nlv::value v = nlv::undefined_value;
  nlv::get_property(vm, object, name, &v);
  return v;
}

nlv::value call_method(nlv::VM& vm, const nlv::pinned& self, nlv::value name, int argc, const nlv::value* argv) {
  nlv::value fn = member(vm, self.get(), name);
  return vm.call_with_argv(self.get(), fn, argc, argv);
}

// Reads every token with all its properties, stepping back now and then;
// the count of tokens before EOF or ERROR, or -1 past the limit. Every token
// takes at least one character, so a scan past the limit has looped.
int scan(nlv::VM& vm, nlv::value stream, bool words, int limit) {
  static const names name;
  // The lookup comes after the stream was made, which may have moved the function.
  nlv::pinned scanner(&vm, vm.call_with_argv(nlv::null_value, the_vm().make, 1, &stream));
  for (int n = 0; n <= limit; n++) {
    nlv::value word_mode = nlv::bool_value(words);
    nlv::value t = call_method(vm, scanner, name.token, 1, &word_mode);
    for (nlv::value p : name.properties) member(vm, scanner.get(), p);
    if (!nlv::is_int(t) || nlv::int_of(t) <= 0) return n;
    if (n % 7 == 3) call_method(vm, scanner, name.step_back, 0, nullptr);
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size = std::min(size, max_input_bytes);
  fuzz_vm& f = the_vm();
  nlv::VM& vm = *f.vm;
  auto* bytes = new input_bytes(data + 1, size - 1);
  static nlv::encoder* const encoders[] = {nlv::raw_encoder_instance(), nlv::utf8_encoder_instance(),
                                           nlv::unicode_encoder_instance(), nlv::raw_encoder_instance()};
  bytes->set_encoder(encoders[(data[0] >> 1) & 3]);
  try {
    nlv::value stream = nlv::make_stream_object(vm, bytes);
    if (scan(vm, stream, data[0] & 1, int(2 * size + 16)) < 0) __builtin_trap();
  } catch (const nlv::error_event& e) {
    // A class missing from the VM would leave every input unchecked.
    if (e.code == nlv::error_not_available) __builtin_trap();
    // Memory running out is an answer too.
  }
  return 0;
}
