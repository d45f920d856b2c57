#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/roots.h"
#include "tests/engine/heap_fixture.h"

namespace qvtest {

using namespace nlv;

namespace {

struct HeapTest : qvtest::vm_test {
  // Fills the heap with live cells of n values each until `stop` says so.
  template <class Stop>
  int fill_live(int n, Stop stop) {
    int made = 0;
    while (!stop()) {
      vm->push(make_cell(*vm, n));
      ++made;
    }
    return made;
  }
};

struct collection_counter : gc_callback {
  explicit collection_counter(VM* vm) : gc_callback(vm) {}
  void after_collection(VM&) override { ++count; }
  int count = 0;
};

// The code of the error a call raised, or -1 when it raised none.
template <class F>
int error_code_of(F f) {
  try {
    f();
  } catch (const error_event& e) {
    return e.code;
  }
  return -1;
}

TEST_F(HeapTest, CountedBlocksKeepTheCounters) {
  make_vm(4096, 0);
  size_t bytes = vm->counted_bytes, blocks = vm->counted_blocks;
  void* a = vm->alloc_block(100);
  EXPECT_EQ(static_cast<unsigned char*>(a)[99], 0);
  EXPECT_EQ(vm->counted_blocks, blocks + 1);
  EXPECT_EQ(vm->counted_bytes, bytes + 100 + block_prefix_size);
  VM::free_block(vm, a);
  EXPECT_EQ(vm->counted_bytes, bytes);
  EXPECT_EQ(vm->counted_blocks, blocks);
}

TEST_F(HeapTest, AllocationAnswersZeroedAlignedMemoryInTheCurrentSpace) {
  make_vm(4096, 0);
  std::memset(vm->current_space->free, 0xAB, vm->current_space->left());
  std::memset(vm->other_space->start, 0xAB, vm->other_space->size());
  value b = vm->allocate(24);
  EXPECT_TRUE(vm->current_space->holds(ptr_of(b)));
  for (int i = 0; i < 24; ++i) EXPECT_EQ(static_cast<unsigned char*>(ptr_of(b))[i], 0) << i;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr_of(b)) % 8, 0u);
  EXPECT_TRUE(is_heap_ref(b));
}

// Without growth, an object that fits after the collection is answered even
// though less than a quarter of the live size stays free.
TEST_F(HeapTest, WithoutGrowthAnAllocationThatFitsIsAnswered) {
  make_vm(4096, 0);
  // Live data of about 90% of the space.
  fill_live(50, [&] { return vm->current_space->used() > 3600; });
  size_t before = vm->current_space->size();
  value v = make_cell(*vm, 1);
  EXPECT_TRUE(vm->current_space->holds(ptr_of(v)));
  EXPECT_EQ(vm->current_space->size(), before);
}

TEST_F(HeapTest, WithoutGrowthAFullHeapRaisesInsufficientMemory) {
  make_vm(4096, 0);
  int code = error_code_of([&] {
    for (;;) vm->push(make_cell(*vm, 30));
  });
  EXPECT_EQ(code, error_no_memory);
  EXPECT_EQ(vm->current_space->size(), 4096u);
  // The heap is still usable for what fits.
  vm->sp = vm->stack_end;
  EXPECT_NO_THROW(make_cell(*vm, 30));
}

TEST_F(HeapTest, ARequestLargerThanASpaceGrowsBothSpaces) {
  make_vm(4096, 1024);
  value kept = make_cell(*vm, 10);
  vm->push(kept);
  value big = make_cell(*vm, 1000);  // 8016 bytes
  EXPECT_TRUE(vm->current_space->holds(ptr_of(big)));
  EXPECT_EQ(vm->current_space->size(), vm->other_space->size());
  EXPECT_EQ(vm->current_space->size() % 1024, 0u);
  EXPECT_GE(vm->current_space->left(), vm->current_space->used() / 4);
  EXPECT_EQ(cell_items(vm->stack_top())[9], int_value(9));
  vm->drop(1);
}

// Live data of 6688 bytes in 8192 leaves 1504 free after a collection, less
// than a quarter of the live size: the request of 816 bytes would fit, but
// the heap grows instead of collecting again soon.
TEST_F(HeapTest, ATightHeapGrowsEvenWhenTheObjectFits) {
#if QV_GC_STRESS
  GTEST_SKIP() << "every allocation collects, so the garbage never makes the heap tight";
#endif
  make_vm(8192, 4096);
  fill_live(50, [&] { return vm->current_space->used() >= 6688; });
  size_t before = vm->current_space->size();
  make_cell(*vm, 50);
  make_cell(*vm, 50);  // garbage, so the next request does not fit before collecting
  make_cell(*vm, 100);
  EXPECT_GT(vm->current_space->size(), before);
  EXPECT_GE(vm->current_space->left(), vm->current_space->used() / 4);
  vm->sp = vm->stack_end;
}

TEST_F(HeapTest, TheHeapOnlyGrowsAndKeepsAQuarterFreeAfterGrowing) {
  make_vm(4096, 1024);
  size_t size = vm->current_space->size();
  for (int i = 0; i < 400; ++i) {
    vm->push(make_cell(*vm, (i % 7) * 20 + 1));
    if (i % 3 == 0) vm->drop(1);
    ASSERT_GE(vm->current_space->size(), size);
    ASSERT_EQ(vm->current_space->size(), vm->other_space->size());
    if (vm->current_space->size() != size) {
      ASSERT_GE(vm->current_space->left(), vm->current_space->used() / 4);
      size = vm->current_space->size();
    }
  }
  EXPECT_GT(size, 4096u);
  vm->sp = vm->stack_end;
}

// Once a growth shows the heap still growing, each later growth copies the
// live data once, straight into the larger spaces: the first growth alone
// collects in place first. The cells stay intact through every move.
TEST_F(HeapTest, AHeapThatKeepsGrowingCopiesItsDataOncePerGrowth) {
#if QV_GC_STRESS
  GTEST_SKIP() << "every allocation collects";
#endif
  make_vm(4096, 1024, 4096);
  collection_counter collections(vm);
  int growths = 0;
  size_t size = vm->current_space->size();
  for (int i = 0; growths < 5; ++i) {
    vm->push(make_cell(*vm, 20));
    if (vm->current_space->size() != size) {
      ++growths;
      size = vm->current_space->size();
      EXPECT_EQ(vm->other_space->size(), size);
      EXPECT_GE(vm->current_space->left(), vm->current_space->used() / 4);
    }
  }
  EXPECT_EQ(collections.count, growths + 1);
  for (value* cell = vm->sp; cell < vm->stack_end; ++cell) ASSERT_EQ(cell_items(*cell)[19], int_value(19));
  vm->sp = vm->stack_end;
}

// A heap that grew and then stopped keeping what it makes settles: after at
// most one more growth, the garbage is collected in place.
TEST_F(HeapTest, AHeapWhoseDataStopsGrowingStopsGrowing) {
  make_vm(4096, 1024, 4096);
  size_t start = vm->current_space->size();
  fill_live(20, [&] { return vm->current_space->size() >= 4 * start; });
  size_t grown = vm->current_space->size();
  for (int i = 0; i < 2000; ++i) make_cell(*vm, 20);
  EXPECT_LE(vm->current_space->size(), 2 * grown + 2048);
  size_t settled = vm->current_space->size();
  for (int i = 0; i < 2000; ++i) make_cell(*vm, 20);
  EXPECT_EQ(vm->current_space->size(), settled);
  vm->sp = vm->stack_end;
}

// Lets the first n system allocations through, then fails every one.
int allocations_left = 0;
void* limited_malloc(size_t size) {
  if (allocations_left <= 0) return nullptr;
  --allocations_left;
  return std::malloc(size);
}

struct FailingSystem : HeapTest {
  void TearDown() override {
    block_allocator() = std::malloc;
    HeapTest::TearDown();
  }
  void fail_after(int n) {
    allocations_left = n;
    block_allocator() = limited_malloc;
  }
};

// The collection before growth may move objects; growth itself changes
// nothing when it cannot make both spaces.
TEST_F(FailingSystem, GrowthThatCannotMakeBothSpacesChangesNothing) {
  make_vm(4096, 4096);
  vm->push(make_cell(*vm, 10));
  for (int allowed : {0, 1}) {
    SCOPED_TRACE(allowed);
    size_t blocks = vm->counted_blocks;
    fail_after(allowed);
    EXPECT_EQ(error_code_of([&] { make_cell(*vm, 1000); }), error_no_memory);
    block_allocator() = std::malloc;
    EXPECT_EQ(vm->counted_blocks, blocks);
    EXPECT_EQ(vm->current_space->size(), 4096u);
    EXPECT_EQ(vm->other_space->size(), 4096u);
    EXPECT_EQ(cell_items(vm->stack_top())[9], int_value(9));
    vm->collect_garbage();
    EXPECT_EQ(cell_items(vm->stack_top())[9], int_value(9));
  }
  EXPECT_NO_THROW(make_cell(*vm, 1000));
  EXPECT_EQ(cell_items(vm->stack_top())[9], int_value(9));
  vm->drop(1);
}

// A heap still growing whose system has no room for larger spaces collects
// in place instead: what fits after the collection is answered, and the
// heap keeps its size and its cells.
TEST_F(FailingSystem, AGrowingHeapTheSystemCannotEnlargeCollectsInPlace) {
#if QV_GC_STRESS
  GTEST_SKIP() << "every allocation collects";
#endif
  make_vm(4096, 1024, 4096);
  size_t start = vm->current_space->size();
  fill_live(20, [&] { return vm->current_space->size() > start; });
  ASSERT_TRUE(vm->current_space->growing);
  size_t size = vm->current_space->size();
  value* kept = vm->sp;
  vm->sp = vm->stack_end - 4;  // most of the cells become garbage
  std::memmove(vm->sp, kept, 4 * sizeof(value));
  fail_after(0);
  EXPECT_NO_THROW(for (int i = 0; i < 200; ++i) make_cell(*vm, 20));
  block_allocator() = std::malloc;
  EXPECT_EQ(vm->current_space->size(), size);
  for (value* cell = vm->sp; cell < vm->stack_end; ++cell) EXPECT_EQ(cell_items(*cell)[19], int_value(19));
  vm->sp = vm->stack_end;
}

TEST_F(FailingSystem, AVmWithoutMemoryForItsSpacesIsNotMade) {
  for (int allowed : {0, 1, 2}) {
    SCOPED_TRACE(allowed);
    fail_after(allowed);
    try {
      VM probe(0, 4096, 0, 64);
      ADD_FAILURE() << "made";
    } catch (const not_enough_memory_error& e) {
      EXPECT_EQ(e.size, allowed < 2 ? 4096u : 64u * sizeof(value));
    }
  }
}

// The stress build collects at every allocation, so only the calls of
// maybe_collect themselves are counted.
TEST_F(HeapTest, MaybeCollectAnswersWhetherItCollected) {
  make_vm(3000, 0);
  fill_live(10, [&] { return vm->current_space->used() >= 2000; });
  collection_counter counter(vm);
  EXPECT_TRUE(vm->maybe_collect(0));  // two thirds used
  EXPECT_EQ(counter.count, 1);
  EXPECT_TRUE(vm->maybe_collect(vm->current_space->left()));
  EXPECT_FALSE(vm->maybe_collect(vm->current_space->left() - 1));
  EXPECT_EQ(counter.count, 2);
  vm->sp = vm->stack_end;
  vm->collect_garbage();
  EXPECT_FALSE(vm->maybe_collect(0));
  EXPECT_FALSE(vm->maybe_collect(100));
  EXPECT_EQ(counter.count, 3);
}

}  // namespace

}  // namespace qvtest
