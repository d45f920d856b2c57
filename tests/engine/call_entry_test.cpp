// The entries of calls whose frames hold cells past their arguments (blocks
// hoisted into the call's frame): a closure made over code before the code
// is prepared, whose preparing gives its calls those cells, still gets them
// on every way it is called, and takes the inline entry's marks after.
#include <vector>

#include "engine/bytes.h"
#include "engine/call.h"
#include "engine/fuse.h"
#include "engine/roots.h"
#include "engine/tuple.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

// Sets the first block's variable, then answers it plus its argument; a
// call's other cells sit below (the caller's pending left operand).
const char* const callee_body =
    "AFRAME 3 0\nFRAME 1 undefined\nLIT 40\nESET 0 1\nEREF 0 1\nPUSH\nEREF 1 3\nADD\nUNFRAME\nRETURN";
const char* const caller_body =
    "AFRAME 2 0\nLIT 100\nPUSH\nGREF #late\nPUSH\nNULL\nPUSH\nNULL\nPUSH\nLIT 2\nPUSH\nCALL 3\nADD\nRETURN";

TEST_F(InterpTest, AClosureMadeBeforeItsCodeIsPreparedGetsItsFramesCells) {
  // The CompiledCode with its literals, its bytecode put back as compiled,
  // not yet prepared.
  assembler callee(callee_body);
  std::vector<uint8_t> compiled = callee.bytes();
  pinned code(vm.get(), callee.build(*vm));
  value raw = make_bytes(*vm, compiled.data(), int32_t(compiled.size()));
  tuple_set(code.get(), code_bytecode, raw);
  pinned fn(vm.get(), make_function(*vm, code.get(), undefined_value, vm->global_scope_rec.ns,
                                   vm->current_namespace()));
  EXPECT_EQ(nlv::function_of(fn.get())->flags & (closure_plain_entry | closure_locals_entry), 0u);

  vm->check_stack(1);
  vm->push(tuple_get(code.get(), code_bytecode));
  fuse_code_bytes(*vm, &vm->sp[0], uint32_t(tuple_count(code.get())));
  vm->drop(1);
  const uint8_t* prepared = bytes_data(tuple_get(code.get(), code_bytecode));
  ASSERT_GT(call_locals_of(prepared), 0);
  ASSERT_NE(bytecode_marks(prepared) & bytecode_frame_mark, 0);

  // From script code, without the marks and then with them; from a native.
  define_global("late", fn.get());
  EXPECT_EQ(run(assembler(caller_body)), int_value(142));
  EXPECT_NE(nlv::function_of(fn.get())->flags & closure_locals_entry, 0u);
  EXPECT_EQ(run(assembler(caller_body)), int_value(142));
  value two = int_value(2);
  EXPECT_EQ(vm->call_with_argv(null_value, fn.get(), 1, &two), int_value(42));
}

}  // namespace
}  // namespace qvtest
