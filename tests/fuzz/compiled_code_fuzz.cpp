// The compiled-file reader and the code check over any bytes: a stream is
// either refused (false or a header error) or gives a function whose code
// passed the check and was fused; such a stream is not run, since valid
// code may loop.
//
// An input that starts with '~' is no file but a list of swaps, three bytes
// each (an instruction's number, low byte first, and an opcode), made in
// the compiled file of a small program: an instruction takes the opcode
// when it has the same operands. The program has no loop and no finally
// block, and no swap can add one (a BC_S_CALL is never swapped in), so
// every jump goes forward; what passes the check is run, and must end in a
// result or a clean error under the loaded-code guard.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "engine/bytes.h"
#include "engine/compiled_file.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/roots.h"
#include "engine/stream_memory.h"
#include "engine/stream_string.h"
#include "engine/tuple.h"
#include "engine/vm.h"
#include "tests/fuzz/fuzz_vm.h"

namespace {

constexpr char kSwapMark = '~';

constexpr char16_t kSeed[] =
    u"function pair(a, b) { return (a + 1, b * 2); }\n"
    u"class Box { function this(v) { this.v = v; } function peek() { return this.v; } }\n"
    u"var total = 0;\n"
    u"{ var x = 3; var y = [x, 4, \"s\"]; total += y[1] + y.length; }\n"
    u"var b = new Box(5);\n"
    u"total += b.peek();\n"
    u"var (p, q) = pair(1, 2);\n"
    u"var add = function(k) { return total + k; };\n"
    u"try { total = add(p + q); throw \"t\"; } catch (e) { total += e == \"t\" ? 1 : 0; }\n"
    u"switch (total) { case 1: total = 0; break; default: total *= 2; }\n"
    u"var o = {a: 1, b: \"x\"};\n"
    u"o.c = o.a + 1;\n"
    u"delete o.a;\n"
    u"total += (\"b\" in o) ? o.c : -1;\n"
    u"= total;\n";

class seed_text final : public nlv::stream {
 public:
  int get() override { return kSeed[pos_] ? kSeed[pos_++] : -1; }
  const char16_t* name() override { return u"seed.qv"; }

 private:
  size_t pos_ = 0;
};

// The seed's compiled file and the places of its opcode bytes in it.
struct seed {
  std::string file;
  std::vector<size_t> opcodes;
};

// The code of the module and of each code literal, as written to a file.
void collect_bodies(nlv::value code, std::vector<std::string>* out) {
  std::vector<uint8_t> plain = nlv::bytecode_as_compiled(nlv::tuple_get(code, nlv::code_bytecode));
  out->emplace_back(plain.begin(), plain.end());
  for (int32_t k = nlv::code_first_literal; k < nlv::tuple_count(code); ++k)
    if (nlv::is_compiled_code(nlv::tuple_get(code, k))) collect_bodies(nlv::tuple_get(code, k), out);
}

const seed& the_seed() {
  static const seed made = [] {
    seed s;
    nlv::VM& vm = qv_fuzz::shared_vm();
    seed_text text;
    vm.compiler_ptr->attach_input(&text);
    nlv::pinned module(&vm, nlv::compile_module(vm.global_scope(), false, 0));
    vm.compiler_ptr->input = nullptr;
    nlv::value code = nlv::object_at<nlv::function_object>(module.get())->code;
    nlv::memory_o_stream out(s.file);
    nlv::write_compiled_stream(vm, code, out);
    std::vector<std::string> bodies;
    collect_bodies(code, &bodies);
    for (const std::string& body : bodies) {
      size_t at = s.file.find(body);
      const auto* p = reinterpret_cast<const uint8_t*>(body.data());
      int32_t length = int32_t(body.size());
      for (int32_t pos = 0; at != std::string::npos && pos < length;) {
        s.opcodes.push_back(at + size_t(pos));
        int32_t size = nlv::instruction_size(p, length, pos);
        if (!size) break;
        pos += size;
      }
    }
    return s;
  }();
  return made;
}

// The seed with the swaps of the input made.
std::string swapped(const uint8_t* data, size_t size) {
  const seed& s = the_seed();
  std::string file = s.file;
  for (size_t i = 0; s.opcodes.size() && i + 3 <= size; i += 3) {
    size_t at = s.opcodes[(size_t(data[i]) | size_t(data[i + 1]) << 8) % s.opcodes.size()];
    uint8_t was = uint8_t(file[at]), op = data[i + 2];
    const nlv::opcode_info& old_info = nlv::info_of_opcode(was);
    const nlv::opcode_info& new_info = nlv::info_of_opcode(op);
    if (!new_info.name || new_info.operands != old_info.operands || op == nlv::op_BC_S_CALL) continue;
    file[at] = char(op);
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  nlv::VM& vm = qv_fuzz::shared_vm();
  bool swaps = size > 0 && data[0] == uint8_t(kSwapMark);
  std::string file = swaps ? swapped(data + 1, size - 1) : std::string(reinterpret_cast<const char*>(data), size);
  nlv::memory_i_stream in(file, u"fuzz.qvc");
  try {
    nlv::value fn;
    if (nlv::read_compiled_stream(vm.global_scope(), in, &fn) && swaps) {
      nlv::string_stream out;
      nlv::stream* saved = vm.output;
      vm.output = &out;
      try {
        vm.call_with_argv(nlv::null_value, fn, 0, nullptr);
      } catch (const nlv::error_event&) {
      }
      vm.output = saved;
    }
  } catch (const nlv::error_event&) {
  }
  return 0;
}
