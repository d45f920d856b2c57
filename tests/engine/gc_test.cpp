/*
 * Checks the VM's copying collector by reaching objects through some root, calling collect_garbage
 * and comparing addresses and contents afterwards. A moved object leaves a broken heart with its
 * new address in the old space, and several tests read that through the value they held before.
 * The fixture makes a fresh VM for each test and clears the shared log of finaliser calls; tests
 * that change other lasting state, such as the verbose flag or the frame pointer, put it back
 * themselves. Since the stress build collects at every allocation, a value still needed must sit
 * in a root before the next object is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/heap_scan.h"
#include "engine/object.h"
#include "engine/roots.h"
#include "engine/stream.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "host/base/flags.h"
#include "tests/engine/heap_fixture.h"

namespace qvtest {

using namespace nlv;

namespace {

struct GcTest : qvtest::vm_test {
  void SetUp() override {
    qvtest::vm_test::SetUp();
    // A space starts at 65,536 bytes and grows in steps of the same size, so the small tests run
    // only the collections they ask for, except in the stress build.
    make_vm(1 << 16, 1 << 16);
  }
};

// Each case keeps a value in one kind of root across a full collection and
// answers the value the root holds afterwards.
struct root_case {
  // Goes into the trace, so that a failure inside the shared loop tells which root lost the
  // object.
  const char* name;
  value (*keep)(VM& vm, value v);
};

value keep_on_stack(VM& vm, value v) {
  // The integer lies beneath the value, so the scan has to pass an immediate as well as the
  // reference, and the second pop must take it off again.
  vm.push(int_value(1));
  vm.push(v);
  vm.collect_garbage();
  value moved = vm.pop();
  vm.pop();
  return moved;
}

value keep_in_register(VM& vm, value v) {
  vm.set_result_register(3, v);
  vm.collect_garbage();
  value moved = vm.registers[3];
  // All root cases run on one VM, so the count is lowered again to leave slot 3 out of the
  // registers in use for the cases that follow.
  vm.register_count = 1;
  return moved;
}

value keep_pinned(VM& vm, value v) {
  // A holder without a value is on the ring too, and the collection must leave it unset instead of
  // treating its empty bits as a reference.
  pinned empty(&vm);
  pinned holder(&vm, v);
  vm.collect_garbage();
  EXPECT_FALSE(value_is_set(empty.get()));
  return holder.get();
}

value keep_protect1(VM& vm, value v) {
  // The guard registers the address of the parameter itself, so the collection rewrites v in place
  // and the return hands back the new address.
  protect1 guard(vm, &v);
  vm.collect_garbage();
  return v;
}

value keep_protect4(VM& vm, value v) {
  // Four slots of different content under one guard: an integer, an unset value, the undefined
  // value and the real reference. The first two are checked to come through unchanged; the last is
  // the one returned.
  value a = int_value(1), b{}, c = undefined_value;
  protect4 guard(vm, &a, &b, &c, &v);
  vm.collect_garbage();
  EXPECT_EQ(a, int_value(1));
  EXPECT_FALSE(value_is_set(b));
  return v;
}

value keep_in_namespace_guard(VM& vm, value v) {
  namespace_guard guard(vm, v);
  vm.collect_garbage();
  EXPECT_EQ(vm.current_ns, vm.global_scope().ns);
  // The namespace is read while the guard still stands; the return value is formed before the
  // guard's destructor runs.
  return vm.global_scope().ns;
}

value keep_in_try_node(VM& vm, value v) {
  // The node lives on the C++ stack and is linked at the head of the try chain by hand, with the
  // current stack and frame pointers. The tested value goes into saved_environment.
  try_node node{&vm, vm.try_chain, undefined_value, undefined_value, vm.sp, vm.fp,
                v, value{}, 0};
  vm.try_chain = &node;
  vm.collect_garbage();
  // Unlinking must come before the return, or the VM would keep a pointer to a node whose stack
  // frame is gone.
  vm.try_chain = node.next;
  return node.saved_environment;
}

value keep_as_environment(VM& vm, value v) {
  vm.environment = v;
  vm.collect_garbage();
  value moved = vm.environment;
  // Clears the slot so that the old cell is not still a root when the next case runs on the same
  // VM.
  vm.environment = undefined_value;
  return moved;
}

value keep_as_current_namespace(VM& vm, value v) {
  vm.current_ns = v;
  vm.collect_garbage();
  value moved = vm.current_ns;
  vm.current_ns = undefined_value;
  return moved;
}

value keep_as_builtin_class(VM& vm, value v) {
  vm.bytes_class = v;
  vm.collect_garbage();
  return vm.bytes_class;
}

value keep_as_record_class(VM& vm, value v) {
  // The record is reached through the same pointer before and after the collection: it stays where
  // it is, and only the class value in it is updated.
  dispatch* record = vm.make_runtime_record("Probe");
  record->class_value = v;
  vm.collect_garbage();
  return record->class_value;
}

const root_case root_cases[] = {
    {"operand stack", keep_on_stack},
    {"result register", keep_in_register},
    {"pinned holder", keep_pinned},
    {"protect1", keep_protect1},
    {"protect4", keep_protect4},
    {"namespace guard", keep_in_namespace_guard},
    {"try node", keep_in_try_node},
    {"current environment", keep_as_environment},
    {"current namespace", keep_as_current_namespace},
    {"built-in class value", keep_as_builtin_class},
    {"run-time record class value", keep_as_record_class},
};

TEST_F(GcTest, EveryRootKindMovesItsObjectAndWhatItHolds) {
  for (const root_case& c : root_cases) {
    SCOPED_TRACE(c.name);
    value child = make_cell(*vm, 2);
    // The child waits on the stack while the parent is made, because that allocation may collect
    // and move it; pop then answers its current address.
    vm->push(child);
    value parent = make_cell(*vm, 3);
    cell_items(parent)[1] = vm->pop();
    child = cell_items(parent)[1];

    value moved = c.keep(*vm, parent);

    // The rest of the loop body follows the new address, so a root that was not updated ends the
    // test here.
    ASSERT_NE(moved, parent);
    EXPECT_TRUE(in_space(vm->current_space, moved));
    // The old address is still readable after the collection: the space just left holds the
    // forwarding record until it is used again.
    EXPECT_TRUE(is_broken_heart(parent));
    EXPECT_EQ(object_at<broken_heart_object>(parent)->forward, moved);
    EXPECT_EQ(cell_items(moved)[0], int_value(0));
    EXPECT_EQ(cell_items(moved)[2], int_value(2));
    // Parent and child differ in size and content: the parent is {0, child, 2} and the child {0,
    // 1}. Finding 1 at index 1 of the child proves that the parent's fields were scanned and not
    // just copied.
    value moved_child = cell_items(moved)[1];
    EXPECT_TRUE(in_space(vm->current_space, moved_child));
    EXPECT_EQ(cell_items(moved_child)[1], int_value(1));
  }
}

// Both fields of the global scope must be updated to the same new address, or lookups through one
// of them would reach the object left in the old space.
TEST_F(GcTest, TheGlobalObjectMovesWithBothScopeRecords) {
  value global = vm->global_object();
  vm->collect_garbage();
  EXPECT_NE(vm->global_object(), global);
  EXPECT_EQ(vm->global_scope().ns, vm->global_object());
  EXPECT_EQ(vm->global_scope().second, vm->global_object());
  EXPECT_TRUE(is_object(vm->global_object()));
}

TEST_F(GcTest, AnObjectReachedFromTwoRootsEndsAtOneCopy) {
  value v = make_cell(*vm, 1);
  pinned holder(vm, v);
  vm->push(v);
  value cycle = make_cell(*vm, 1);
  // A cell that holds itself: the scan meets a reference to an object already copied and must take
  // its forwarding address instead of copying again, which would never end.
  cell_items(cycle)[0] = cycle;
  protect1 guard(*vm, &cycle);
  vm->collect_garbage();
  EXPECT_EQ(vm->stack_top(), holder.get());
  EXPECT_EQ(cell_items(cycle)[0], cycle);
  vm->drop(1);
}

TEST_F(GcTest, UnreachableObjectsAreLeftBehind) {
  value kept = make_cell(*vm, 1);
  vm->push(kept);
  vm->collect_garbage();
  // Measured after a collection, so it counts just what the VM itself and the kept cell need,
  // whatever that is.
  const size_t live = vm->current_space->used();
  // Each of these cells takes 16 + 100 * 8 = 816 bytes and is garbage at once. In the stress build
  // the second allocation already drops the first, but the last one still raises the used size.
  make_cell(*vm, 100);
  make_cell(*vm, 100);
  EXPECT_GT(vm->current_space->used(), live);
  vm->collect_garbage();
  EXPECT_EQ(vm->current_space->used(), live);
  vm->drop(1);
}

TEST_F(GcTest, AnObjectReferenceKeepsItsSubIndex) {
  value cell = make_cell(*vm, 1);
  // No other root holds the cell, so the reference with sub-index 9 alone must keep it alive. The
  // new address goes into the pointer part and the index part stays 9.
  value ref = object_ref_value(ptr_of(cell), 9);
  vm->push(ref);
  vm->collect_garbage();
  value moved = vm->pop();
  EXPECT_TRUE(is_object_ref(moved));
  EXPECT_EQ(object_ref_index(moved), 9u);
  EXPECT_EQ(ptr_of(moved), ptr_of(object_at<broken_heart_object>(cell)->forward));
}

// These values have no heap object to copy, the unset value included, so gc_move can be called on
// them outside a collection and must answer the same bits.
TEST_F(GcTest, ImmediatesAndStaticEntriesAreNeverMoved) {
  const value values[] = {int_value(-5), float_value(2.5), true_value, nothing_value, value{}};
  for (value v : values) EXPECT_EQ(gc_move(*vm, v), v);
}

TEST_F(GcTest, UnpinningForgetsTheHolder) {
  pinned holder(vm, make_cell(*vm, 1));
  // The value is read before unpin clears the holder, and stays valid because nothing is allocated
  // before it is pinned again.
  value before = holder.get();
  holder.unpin();
  EXPECT_FALSE(holder.is_pinned());
  EXPECT_FALSE(value_is_set(holder.get()));
  holder.pin(vm, before);
  holder.pin(vm, before);  // pinning again relinks, never twice
  vm->collect_garbage();
  // With one holder the ring is closed in two steps, from the head to the holder and back to the
  // head. Both links are checked, since a second insertion would show in one of them.
  EXPECT_EQ(vm->pinned_ring.next, static_cast<nolvek_pvalue*>(&holder));
  EXPECT_EQ(holder.next, &vm->pinned_ring);
}

// Protectors form a chain with the newest at its head, and each destructor puts its predecessor
// back. That needs them to end in reverse order, which C++ scopes give; one variable may be
// guarded at two levels.
TEST_F(GcTest, ProtectorsNest) {
  value a = make_cell(*vm, 1);
  {
    protect1 outer(*vm, &a);
    value b = make_cell(*vm, 1);
    {
      protect2 inner(*vm, &b, &a);
      EXPECT_EQ(vm->protectors, &inner);
    }
    EXPECT_EQ(vm->protectors, &outer);
  }
  EXPECT_EQ(vm->protectors, nullptr);
}

// The values of a frame live above its two header cells; its scan moves
// them and answers the cell after them.
value* probe_frame_scan(VM& vm, value* frame) {
  // frame[0] holds the address of the frame kind and frame[1] the link to the previous frame. They
  // are raw bits, not values, so the scan must not pass them to gc_move.
  frame[2] = gc_move(vm, frame[2]);
  return frame + 3;
}
const frame_kind probe_frame = {nullptr, probe_frame_scan};

// The stack grows towards lower addresses. From sp the walk meets a plain cell, then at fp the
// three cells of the frame, then the outer cell at frame + 3, where plain scanning resumes up to
// the linked frame, here stack_end.
TEST_F(GcTest, TheStackWalkHandsEachFrameToItsKind) {
  vm->push(make_cell(*vm, 1));                       // plain cell, outside any frame
  value* outer_cell = vm->sp;
  value framed = make_cell(*vm, 2);
  vm->push(framed);                                  // the frame's value
  // From here to the setting of fp nothing may be allocated: a collection in between would meet
  // the raw header cells without knowing that they belong to a frame.
  vm->push(value{encode_frame_link(vm->stack_end, vm->fp)});
  vm->push(value{uint64_t(reinterpret_cast<uintptr_t>(&probe_frame))});
  vm->fp = vm->sp;
  vm->push(make_cell(*vm, 3));                       // above the frame

  vm->collect_garbage();

  EXPECT_TRUE(in_space(vm->current_space, vm->stack_top()));
  EXPECT_TRUE(in_space(vm->current_space, vm->fp[2]));
  EXPECT_EQ(cell_items(vm->fp[2])[1], int_value(1));
  EXPECT_TRUE(in_space(vm->current_space, *outer_cell));
  // The link must come through the collection unchanged, still leading to the base of the stack
  // where fp stood before the frame was built.
  EXPECT_EQ(decode_frame_link(vm->stack_end, vm->fp[1].bits), vm->stack_end);
  // Takes the hand-made frame down, so that the VM ends with an empty stack.
  vm->fp = vm->stack_end;
  vm->sp = vm->stack_end;
}

struct order_probe : gc_callback {
  // The base constructor adds the probe to the VM's callbacks. The log is held by reference, so it
  // has to be declared before the probes and outlive them.
  order_probe(VM* vm, std::vector<int>& log, int id) : gc_callback(vm), log(log), id(id) {}
  void after_collection(VM&) override { log.push_back(id); }
  std::vector<int>& log;
  int id;
};

TEST_F(GcTest, CallbacksRunLastAddedFirstUntilRemoved) {
  std::vector<int> log;
  order_probe first(vm, log, 1);
  {
    order_probe second(vm, log, 2);
    order_probe third(vm, log, 3);
    vm->collect_garbage();
  }
  vm->collect_garbage();
  // The first collection logs 3, 2, 1. The inner scope then removes probes 3 and 2, so the second
  // collection adds a single 1.
  EXPECT_EQ(log, (std::vector<int>{3, 2, 1, 1}));
}

// Keeps a copy of a value that another root holds, as a vector protector
// does for an array of values.
struct follower : gc_callback {
  follower(VM* vm, value v) : gc_callback(vm), held(v) {}
  // The object has already been copied for the other root, so gc_move only looks up its forwarding
  // address; the old space must still be intact when callbacks run.
  void after_collection(VM& vm) override { held = gc_move(vm, held); }
  value held;
};

TEST_F(GcTest, ACallbackSeesTheMovedCopy) {
  value v = make_cell(*vm, 1);
  vm->push(v);
  follower f(vm, v);
  vm->collect_garbage();
  EXPECT_EQ(f.held, vm->pop());
}

TEST_F(GcTest, VerboseCollectionsReportOnTheErrorStream) {
  string_stream log;
  // The VM just borrows the stream, which is a local of this test, so the pointer is cleared again
  // before the stream is destroyed.
  vm->error = &log;
  vm->collect_garbage();
  EXPECT_EQ(log.text().length(), 0);
  verbose = 1;
  vm->collect_garbage();
  // The flag is global and outlives the VM, so leaving it set would make later tests report as
  // well.
  verbose = 0;
  std::string text = log.text().utf8().c_str();
  // The expected line is built from the counters after the collection. It matches because the
  // report gives the state after copying and nothing is allocated on the heap in between.
  std::string expected = "Log-GC:\t" + std::to_string(vm->current_space->left()) +
                         " bytes free out of " + std::to_string(vm->current_space->size()) +
                         ", total memory " + std::to_string(vm->counted_bytes) +
                         ", allocations " + std::to_string(vm->counted_blocks) + "\n";
  EXPECT_EQ(text, expected);
  vm->error = nullptr;
}

// The same cell is on the stack and in the array, so the stack top gives the address that the
// array element must have after the move. The integer and the unset element must pass through
// untouched.
TEST_F(GcTest, AVectorProtectorFollowsItsValues) {
  tool::array<value> kept;
  vm->push(make_cell(*vm, 1));
  kept.push_or_throw(vm->stack_top());
  kept.push_or_throw(int_value(4));
  kept.push_or_throw(value{});
  vector_GC_protector guard(vm, &kept);
  vm->collect_garbage();
  EXPECT_EQ(kept[0], vm->stack_top());
  EXPECT_EQ(kept[1], int_value(4));
  EXPECT_FALSE(value_is_set(kept[2]));
  vm->drop(1);
}

struct NativeFixture : GcTest {
  dispatch* record = nullptr;
  void SetUp() override {
    GcTest::SetUp();
    record = vm->make_runtime_record("Probe");
    // Room for the one data word that record_finaliser copies out and logs.
    record->data_size = 8;
    record->finalizer = qvtest::record_finaliser;
  }
  // The word is a small number dressed as a pointer. It serves as a tag to recognise the object in
  // the log and is not dereferenced here or in record_finaliser.
  value make(uintptr_t word) {
    return vm->make_native_object_with(record, reinterpret_cast<void*>(word));
  }
  std::vector<void*> words(std::initializer_list<uintptr_t> list) {
    std::vector<void*> out;
    for (uintptr_t w : list) out.push_back(reinterpret_cast<void*>(w));
    return out;
  }
};

// Which objects die in which collection depends on when collections run
// (every allocation in the stress build), so the calls are compared as sets.
TEST_F(NativeFixture, OnlyDeadNativeObjectsWithDataAreFinalisedOnce) {
  make(1);
  vm->push(make(2));
  make(0);  // a cleared data word is never finalised
  make(3);
  vm->collect_garbage();
  // Sorts a copy, so the log itself keeps the order of the calls.
  auto sorted = [] {
    std::vector<void*> calls = qvtest::finalised();
    std::sort(calls.begin(), calls.end());
    return calls;
  };
  EXPECT_EQ(sorted(), words({1, 3}));
  // Objects 1 and 3 are gone by now, so another collection must not log them again, while 2 is
  // still held by the stack.
  vm->collect_garbage();
  EXPECT_EQ(sorted(), words({1, 3}));
  vm->drop(1);
  vm->collect_garbage();
  EXPECT_EQ(sorted(), words({1, 2, 3}));
}

struct finalised_count_probe : gc_callback {
  explicit finalised_count_probe(VM* vm) : gc_callback(vm) {}
  void after_collection(VM&) override { seen = qvtest::finalised().size(); }
  // Starts at a number the test cannot reach, so that reading 0 proves the callback ran and found
  // the log empty.
  size_t seen = 99;
};

TEST_F(NativeFixture, FinalisersRunAfterTheCallbacks) {
  make(7);
  finalised_count_probe probe(vm);
  vm->collect_garbage();
  EXPECT_EQ(probe.seen, 0u);
  EXPECT_EQ(qvtest::finalised().size(), 1u);
}

TEST_F(NativeFixture, TheVmFinalisesWhatIsStillAliveWhenItEnds) {
  vm->push(make(4));
  vm->collect_garbage();
  delete vm;
  // The test has ended the VM itself; with the pointer cleared, the delete in TearDown does
  // nothing.
  vm = nullptr;
  EXPECT_EQ(qvtest::finalised(), words({4}));
}

// A finaliser that allocates finds no collection to run.
void allocating_finaliser(VM& vm, value) { qvtest::make_cell(vm, 1000); }

TEST_F(NativeFixture, AFinaliserThatAllocatesCannotDisturbTheCollection) {
  record->finalizer = allocating_finaliser;
  // Each finaliser asks for 16 + 1000 * 8 = 8,016 bytes, 400,800 for all fifty, far more than the
  // 65,536 bytes a space starts with. The data word must not be 0, or the finaliser would not be
  // called.
  for (int i = 0; i < 50; ++i) make(1);
  value kept = make_cell(*vm, 4);
  vm->push(kept);
  vm->collect_garbage();
  EXPECT_EQ(cell_items(vm->stack_top())[3], int_value(3));
  vm->drop(1);
}

// The instruction pointer is a raw address inside the bytes object, not a value the collector
// could forward. It has to be set again from its distance to the start of the code: 5 before the
// move and 5 after it, where the byte 0x42 must be found.
TEST_F(GcTest, TheInstructionPointerKeepsItsOffsetInMovedCode) {
  value bytes = vm->allocate(bytes_footprint(16));
  object_at<bytes_object>(bytes)->record = &bytes_dispatch;
  object_at<bytes_object>(bytes)->length = 16;
  bytes_payload(object_at<bytes_object>(bytes))[5] = 0x42;
  vm->push(bytes);
  value code = make_cell(*vm, 1);
  cell_items(code)[0] = vm->pop();
  vm->current_code = code;
  vm->code_start = bytes_payload(object_at<bytes_object>(bytes));
  vm->ip = vm->code_start + 5;

  vm->collect_garbage();

  EXPECT_NE(vm->current_code, code);
  EXPECT_EQ(vm->ip - vm->code_start, 5);
  EXPECT_EQ(*vm->ip, 0x42);
  EXPECT_TRUE(vm->current_space->holds(vm->ip));
  // The code is no longer wanted as a root, and its raw pointers go with it so that none is left
  // pointing into the heap.
  vm->current_code = value{};
  vm->ip = vm->code_start = nullptr;
}

// Builds a long list while collections happen at every allocation the heap
// chooses (and at every one in the stress build), then checks every link.
// Plain objects and both kinds of member records are copied and scanned by
// the collector itself, not through their records: every field must come
// across, the chain order and each record's kind (a constant stays one).
TEST_F(GcTest, AnObjectAndItsMemberRecordsMoveWithEveryField) {
  value cls = make_object(*vm, undefined_value);
  // Making the second object and adding members may collect, so both objects are guarded by
  // address, and the locals follow them when they move.
  protect1 keep_cls(*vm, &cls);
  value obj = make_object(*vm, cls);
  protect1 keep_obj(*vm, &obj);
  value held = make_cell(*vm, 2);
  const value a = symbol_value_of("a"), b = symbol_value_of("b"), c = symbol_value_of("c");
  object_add_member(*vm, obj, a, held, 0, -1, 0);
  object_add_member(*vm, obj, b, float_value(1.5), 0, -1, member_constant);
  object_add_member(*vm, obj, c, object_ref_value(ptr_of(cls), 5), 0, -1, 0);
  // The old addresses are taken after the last allocation, right before the collection, so the
  // broken hearts read below are those this collection leaves.
  const value old_obj = obj, old_cls = cls;

  vm->collect_garbage();

  ASSERT_TRUE(in_space(vm->current_space, obj));
  EXPECT_EQ(object_at<broken_heart_object>(old_obj)->forward, obj);
  EXPECT_EQ(object_at<broken_heart_object>(old_cls)->forward, cls);
  EXPECT_EQ(record_of(obj), &object_dispatch);
  EXPECT_EQ(object_class(obj), cls);
  EXPECT_EQ(object_of(obj)->member_count, 3);
  struct expected_member {
    value key;
    const dispatch* record;
  };
  // A new member goes to the front of the chain: added as a, b, c, they are met as c, b, a. Only b
  // was added with member_constant, so only its record has the constant kind.
  const expected_member chain[] = {{c, &property_tuple_dispatch},
                                   {b, &constant_property_tuple_dispatch},
                                   {a, &property_tuple_dispatch}};
  value record = object_of(obj)->members;
  for (const expected_member& m : chain) {
    ASSERT_TRUE(in_space(vm->current_space, record));
    EXPECT_EQ(record_of(record), m.record);
    // The keys were taken before the collection and still compare equal, so symbols keep their
    // bits across it.
    EXPECT_EQ(member_key(record), m.key);
    record = member_next(record);
  }
  EXPECT_EQ(record, chain_end_of(*vm));
  // A second pass over the chain for the values: c holds the reference to cls with sub-index 5, b
  // the float and a the cell.
  record = object_of(obj)->members;
  value ref = member_value(record);
  EXPECT_TRUE(is_object_ref(ref));
  EXPECT_EQ(object_ref_index(ref), 5u);
  EXPECT_EQ(ptr_of(ref), ptr_of(cls));
  EXPECT_EQ(member_value(member_next(record)), float_value(1.5));
  value moved_cell = member_value(member_next(member_next(record)));
  ASSERT_TRUE(in_space(vm->current_space, moved_cell));
  EXPECT_EQ(cell_items(moved_cell)[1], int_value(1));
}

// Arrays are scanned by the collector itself too: every element up to the
// last ends in the new space, immediates and sub-indexes unchanged.
TEST_F(GcTest, AnArrayMovesEveryElement) {
  value array = make_array(*vm, 4);
  protect1 keep(*vm, &array);
  array_set(*vm, array, 0, int_value(7));
  // Each element is made before the array is read: making one may collect.
  value element = make_cell(*vm, 2);
  array_set(*vm, array, 1, element);
  element = make_object(*vm, undefined_value);
  array_set(*vm, array, 2, element);
  element = make_cell(*vm, 1);
  // Only this reference with a sub-index keeps the last cell alive.
  array_set(*vm, array, 3, object_ref_value(ptr_of(element), 3));

  vm->collect_garbage();

  ASSERT_TRUE(in_space(vm->current_space, array));
  EXPECT_EQ(array_get(*vm, array, 0), int_value(7));
  // Starts at 1 because element 0 is an integer and lies in no space.
  for (int32_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(in_space(vm->current_space, array_get(*vm, array, i)));
  }
  EXPECT_EQ(cell_items(array_get(*vm, array, 1))[1], int_value(1));
  EXPECT_EQ(record_of(array_get(*vm, array, 2)), &object_dispatch);
  EXPECT_EQ(object_ref_index(array_get(*vm, array, 3)), 3u);
}

// A root reached twice (here two protectors of one variable) meets its
// object already in the new space the second time: it must stay where it is,
// for each kind the collector copies in its own way and for one copied
// through its record.
TEST_F(GcTest, ARootVisitedTwiceKeepsOneCopyOfEachKind) {
  struct kind_case {
    const char* name;
    value (*make)(VM& vm);
    const dispatch* record;
  };
  const kind_case cases[] = {
      {"cell", [](VM& vm) { return make_cell(vm, 3); }, &cell_dispatch},
      {"object", [](VM& vm) { return make_object(vm, undefined_value); }, &object_dispatch},
      {"member record",
       [](VM& vm) { return make_property_tuple(vm, symbol_value_of("k"), int_value(7), 0); },
       &property_tuple_dispatch},
      {"constant member record",
       [](VM& vm) {
         return make_property_tuple(vm, symbol_value_of("k"), int_value(7), member_constant);
       },
       &constant_property_tuple_dispatch},
      {"string", [](VM& vm) { return make_string(vm, u"twice", 5); }, &string_dispatch},
      {"array", [](VM& vm) { return make_array(vm, 3); }, &array_dispatch},
  };
  for (const kind_case& k : cases) {
    SCOPED_TRACE(k.name);
    value v = k.make(*vm);
    // Live bytes with a single protector. They are measured because the VM's own objects count
    // too; the value of the previous case is already garbage and drops out in this collection.
    size_t live_once;
    {
      protect1 first(*vm, &v);
      vm->collect_garbage();
      live_once = vm->current_space->used();
    }
    protect1 first(*vm, &v);
    // The first protector's visit rewrites v to the new address, and the second then reads that
    // address from the same variable. Copying it again would raise the used size above live_once.
    protect1 second(*vm, &v);
    vm->collect_garbage();
    EXPECT_EQ(vm->current_space->used(), live_once);
    ASSERT_TRUE(in_space(vm->current_space, v));
    EXPECT_EQ(record_of(v), k.record);
  }
}

// Strings and Arrays met in the fields the collector scans itself are copied
// by it too, and a String is passed over without a look inside; plain
// Objects (copied in the walk itself) and kinds copied through their
// records' hooks (the cells) come between them and must not overlap them or
// each other. Strings of every size up to a few words, each held twice,
// and a nested Array: after the collection every unit, element and cell is
// in place, each String is one copy, and the live bytes are exactly what
// the objects take.
TEST_F(GcTest, StringsAndArraysMetInFieldsMoveWholeBetweenOtherKinds) {
  constexpr int32_t longest = 30;
  constexpr int32_t per_length = 4;  // the String, a cell, an Object, the String again
  // Clears away what making the VM left behind, so that the difference at the end counts only the
  // objects made here.
  vm->collect_garbage();
  const size_t live_before = vm->current_space->used();
  // Lengths 0 to 30 take 31 * 4 = 124 elements, and the last one, index 124, is for the nested
  // Array. Length 5, for example, has indexes 20 to 23.
  value array = make_array(*vm, (longest + 1) * per_length + 1);
  protect1 keep(*vm, &array);
  for (int32_t n = 0; n <= longest; ++n) {
    std::u16string text;
    // The letters start at a place that depends on the length and wrap after z, so length 2 gives
    // "cd" and length 3 "def". Text overwritten by a neighbour of the next size would therefore
    // show.
    for (int32_t j = 0; j < n; ++j) text += char16_t(u'a' + (n + j) % 26);
    value s = make_string(*vm, text.data(), n);
    array_set(*vm, array, n * per_length, s);
    array_set(*vm, array, n * per_length + 3, s);
    value cell = make_cell(*vm, 2);
    cell_items(cell)[1] = int_value(n);
    array_set(*vm, array, n * per_length + 1, cell);
    // The class field carries the length as a plain integer, which marks the object without making
    // another one.
    value obj = make_object(*vm, int_value(n));
    array_set(*vm, array, n * per_length + 2, obj);
  }
  value inner = make_array(*vm, 2);
  protect1 keep_inner(*vm, &inner);
  // The empty String is now held three times, twice by the outer Array and once by this one, and
  // must still end as one copy.
  array_set(*vm, inner, 0, array_get(*vm, array, 0));
  value last_cell = make_cell(*vm, 1);
  array_set(*vm, inner, 1, last_cell);
  array_set(*vm, array, (longest + 1) * per_length, inner);

  vm->collect_garbage();

  // Adds up the sizes of the survivors, each object once however often it is held. A second copy
  // or a gap between objects would make the used bytes differ from this sum.
  size_t expected_used = array_footprint(array) + array_footprint(inner) + cell_size(array_get(*vm, inner, 1));
  for (int32_t n = 0; n <= longest; ++n) {
    SCOPED_TRACE(n);
    value s = array_get(*vm, array, n * per_length);
    // Assertions that stop the test guard the reads below, which would make no sense on an object
    // that was not moved or has the wrong kind.
    ASSERT_TRUE(in_space(vm->current_space, s));
    ASSERT_EQ(record_of(s), &string_dispatch);
    EXPECT_EQ(array_get(*vm, array, n * per_length + 3), s);
    ASSERT_EQ(string_length(s), n);
    for (int32_t j = 0; j < n; ++j) EXPECT_EQ(string_chars(s)[j], char16_t(u'a' + (n + j) % 26)) << j;
    // The unit after the last one is a terminating zero that has to be copied along, even for the
    // empty String.
    EXPECT_EQ(string_chars(s)[n], 0);
    value cell = array_get(*vm, array, n * per_length + 1);
    ASSERT_TRUE(in_space(vm->current_space, cell));
    ASSERT_EQ(record_of(cell), &cell_dispatch);
    EXPECT_EQ(cell_items(cell)[0], int_value(0));
    EXPECT_EQ(cell_items(cell)[1], int_value(n));
    value obj = array_get(*vm, array, n * per_length + 2);
    ASSERT_TRUE(in_space(vm->current_space, obj));
    ASSERT_EQ(record_of(obj), &object_dispatch);
    EXPECT_EQ(object_class(obj), int_value(n));
    expected_used += string_footprint(n) + cell_size(cell) + sizeof(object_object);
  }
  inner = array_get(*vm, array, (longest + 1) * per_length);
  ASSERT_TRUE(in_space(vm->current_space, inner));
  EXPECT_EQ(array_get(*vm, inner, 0), array_get(*vm, array, 0));
  EXPECT_TRUE(in_space(vm->current_space, array_get(*vm, inner, 1)));
  EXPECT_EQ(vm->current_space->used() - live_before, expected_used);
}

TEST_F(GcTest, AListBuiltAcrossManyCollectionsStaysWhole) {
  value head = undefined_value;
  protect1 guard(*vm, &head);
  // The nodes take 32 bytes each, 160,000 in all, and stay reachable, so they outgrow the first
  // space of 65,536 bytes and the heap has to collect and grow on the way.
  for (int i = 0; i < 5000; ++i) {
    value node = make_cell(*vm, 2);
    cell_items(node)[0] = int_value(i);
    // The head is read after the node was made, so it already has the address that any collection
    // in make_cell gave it. The node needs no guard, as it becomes the head before the next
    // allocation.
    cell_items(node)[1] = head;
    head = node;
  }
  int expected = 4999;
  for (value v = head; v != undefined_value; v = cell_items(v)[1]) {
    ASSERT_EQ(cell_items(v)[0], int_value(expected));
    --expected;
  }
  // The newest node comes first, so the numbers run from 4999 down to 0. Ending at -1 shows that
  // no node was lost at the tail.
  EXPECT_EQ(expected, -1);
}

}  // namespace

}  // namespace qvtest
