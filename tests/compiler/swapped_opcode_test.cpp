// Compiled files whose code had one opcode swapped for another valid one of
// the same length: such code passes the code check, so running it must end
// in a result or a clean script error, never in a read outside its frame
// (the sanitizer build catches those), and must leave the VM's stack,
// frames and try chain as they were.
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "engine/compiled_file.h"
#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/roots.h"
#include "engine/stream_memory.h"
#include "engine/tuple.h"
#include "tests/compiler/compile_fixture.h"

using namespace qvtest;

namespace {

// No loop: every jump goes forward, so no swap can make the run endless.
// Calls, methods, a closure, blocks, arrays, try with catch and finally,
// switch, multiple results and object members give each opcode its use.
constexpr char kSeed[] =
    "function pair(a, b) { return (a + 1, b * 2); }\n"
    "class Box { function this(v) { this.v = v; } function peek() { return this.v; } }\n"
    "var total = 0;\n"
    "{ var x = 3; var y = [x, 4, \"s\"]; total += y[1] + y.length; }\n"
    "var b = new Box(5);\n"
    "total += b.peek();\n"
    "var (p, q) = pair(1, 2);\n"
    "total += p + q;\n"
    "var add = function(k) { return total + k; };\n"
    "try { total = add(1); throw \"t\"; } catch (e) { total += e == \"t\" ? 1 : 0; } finally { total -= 1; }\n"
    "switch (total) { case 1: total = 0; break; default: total *= 2; }\n"
    "var o = {a: 1, b: \"x\"};\n"
    "o.c = o.a + 1;\n"
    "delete o.a;\n"
    "total += (\"b\" in o) ? o.c : -1;\n"
    "= total;\n";

class SwappedOpcode : public CompileFixture {
 protected:
  // The bytecode of the code and of each code literal in it, as written.
  void collect(nlv::value code, std::vector<std::string>* out) {
    std::vector<uint8_t> plain = nlv::bytecode_as_compiled(nlv::tuple_get(code, nlv::code_bytecode));
    out->emplace_back(plain.begin(), plain.end());
    for (int32_t k = nlv::code_first_literal; k < nlv::tuple_count(code); ++k)
      if (nlv::is_compiled_code(nlv::tuple_get(code, k))) collect(nlv::tuple_get(code, k), out);
  }

  // Loads the stream and runs it; false when the code check refused it.
  bool load_and_run(const std::string& file) {
    nlv::memory_i_stream in(file, u"swapped.qvc");
    nlv::value fn = nlv::undefined_value;
    if (!nlv::read_compiled_stream(vm->global_scope(), in, &fn)) return false;
    nlv::string_stream out;
    nlv::stream* saved = vm->output;
    vm->output = &out;
    try {
      vm->call_with_argv(nlv::null_value, fn, 0, nullptr);
    } catch (const nlv::error_event&) {
    }
    vm->output = saved;
    return true;
  }
};

TEST_F(SwappedOpcode, EverySwapEndsInAResultOrACleanError) {
  // Pinned: writing, loading and running collect and move the code.
  nlv::pinned code(vm, code_of(compile(kSeed)));
  ASSERT_TRUE(nlv::value_is_set(code.get()));
  std::string file;
  nlv::memory_o_stream writer(file);
  ASSERT_TRUE(nlv::write_compiled_stream(*vm, code.get(), writer));
  ASSERT_TRUE(load_and_run(file));
  std::vector<std::string> bodies;
  collect(code.get(), &bodies);

  nlv::value* sp = vm->sp;
  nlv::value* fp = vm->fp;
  nlv::try_node* chain = vm->try_chain;
  int loaded = 0;
  for (const std::string& body : bodies) {
    size_t at = file.find(body);
    ASSERT_NE(at, std::string::npos);
    int32_t length = int32_t(body.size());
    const auto* p = reinterpret_cast<const uint8_t*>(body.data());
    for (int32_t pos = 0; pos < length;) {
      int32_t size = nlv::instruction_size(p, length, pos);
      for (int op = 1; op < 256; ++op) {
        if (op == p[pos] || !nlv::info_of_opcode(uint8_t(op)).name ||
            nlv::instruction_size(p, length, pos, uint8_t(op)) != size)
          continue;
        std::string swapped = file;
        swapped[at + size_t(pos)] = char(op);
        if (load_and_run(swapped)) ++loaded;
        ASSERT_EQ(vm->sp, sp) << "opcode " << op << " at " << pos;
        ASSERT_EQ(vm->fp, fp) << "opcode " << op << " at " << pos;
        ASSERT_EQ(vm->try_chain, chain) << "opcode " << op << " at " << pos;
      }
      pos += size;
    }
  }
  // Most swaps pass the code check: the runs above are what the test is for.
  EXPECT_GT(loaded, 1000);
}

}  // namespace
