// The compiler over its source reader: the first byte chooses a module, a
// template, the text of a function with two arguments, or a data text; the
// rest is the source, read as UTF-8 as a file would be. The code is compiled,
// never run.
#include <cstdint>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "engine/error.h"
#include "engine/stream.h"
#include "engine/vm.h"
#include "tests/fuzz/fuzz_vm.h"

namespace {

class source_bytes final : public nlv::stream {
 public:
  source_bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int read_byte() override { return pos_ < size_ ? data_[pos_++] : -1; }
  bool is_input() override { return true; }
  const char16_t* name() override { return u"fuzz.qv"; }

 private:
  void on_rewind() override { pos_ = 0; }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  nlv::VM& vm = qv_fuzz::shared_vm();
  source_bytes source(data + 1, size - 1);
  source.set_encoder(nlv::utf8_encoder_instance());
  vm.compiler_ptr->attach_input(&source);
  try {
    switch (data[0] & 3) {
      case 0: nlv::compile_module(vm.global_scope(), false, 0); break;
      case 1: nlv::compile_module(vm.global_scope(), true, 0); break;
      case 2: {
        const tool::wstring names[2] = {tool::wstring(u"a"), tool::wstring(u"b")};
        nlv::compile_function_text(vm.global_scope(), names);
        break;
      }
      default: nlv::compile_data(vm.global_scope()); break;
    }
  } catch (const nlv::error_event&) {
    // A syntax error, or memory running out: both are answers.
  }
  vm.compiler_ptr->input = nullptr;
  return 0;
}
