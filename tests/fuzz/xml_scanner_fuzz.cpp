// XMLScanner over a Stream of the input's bytes, as a script uses it: the
// first byte chooses word mode and the stream's encoder (raw, UTF-8 or
// UTF-16); every token is read with all its properties, with a stepBack now
// and then, until EOF or ERROR.
#include <cstdint>
#include <cstring>
#include <string>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "engine/error.h"
#include "engine/member_access.h"
#include "engine/stream.h"
#include "engine/stream_object.h"
#include "engine/symbol.h"
#include "engine/vm.h"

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

// Every token takes at least one character, so a scan that answers more
// tokens than the limit has looped.
const char16_t scan_source[] =
    u"function scan(s, words, limit) {"
    u"  var x = new XMLScanner(s);"
    u"  for (var n = 0; n <= limit; n++) {"
    u"    var t = x.token(words);"
    u"    x.value; x.tag; x.attribute; x.lineNo;"
    u"    if (t <= 0) return n;"
    u"    if (n % 7 == 3) x.stepBack();"
    u"  }"
    u"  return -1;"
    u"}";

struct fuzz_vm {
  nlv::VM* vm;
  nlv::value scan;
};

fuzz_vm& the_vm() {
  static fuzz_vm f = [] {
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
  nlv::get_property(*f.vm, f.vm->global_object(), nlv::symbol_value_of("scan"), &f.scan);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) return 0;
  fuzz_vm& f = the_vm();
  nlv::VM& vm = *f.vm;
  auto* bytes = new input_bytes(data + 1, size - 1);
  static nlv::encoder* const encoders[] = {nlv::raw_encoder_instance(), nlv::utf8_encoder_instance(),
                                           nlv::unicode_encoder_instance(), nlv::raw_encoder_instance()};
  bytes->set_encoder(encoders[(data[0] >> 1) & 3]);
  try {
    nlv::value args[3] = {nlv::make_stream_object(vm, bytes), nlv::bool_value(data[0] & 1),
                          nlv::int_value(int32_t(2 * size + 16))};
    nlv::value tokens = vm.call_with_argv(nlv::null_value, f.scan, 3, args);
    if (tokens == nlv::int_value(-1)) __builtin_trap();
  } catch (const nlv::error_event&) {
    // Memory running out is an answer too.
  }
  return 0;
}
