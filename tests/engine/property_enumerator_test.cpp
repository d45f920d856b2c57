#include <gtest/gtest.h>

#include <string>

#include "engine/object.h"
#include "engine/property_enumerator.h"
#include "tests/engine/heap_fixture.h"

namespace qvtest {

using namespace nlv;

namespace {

struct EnumeratorTest : qvtest::vm_test {
  void SetUp() override {
    qvtest::vm_test::SetUp();
    make_vm(1 << 16, 1 << 16);
  }
  // A member record (key, value, next) in front of `next`; a constant one
  // with `flags` member_constant.
  value member(int key, value next, int32_t flags = 0) {
    vm->push(next);
    value r = vm->allocate(member_record_size);
    auto* s = object_at<structure_object>(r);
    s->record = member_record_type(flags);
    value* f = structure_fields(s);
    f[0] = int_value(key);
    f[1] = int_value(key * 10);
    f[2] = vm->pop();
    return r;
  }
  value object_with(value members) {
    vm->push(members);
    value obj = vm->allocate(sizeof(object_object));
    auto* o = object_at<object_object>(obj);
    o->record = &object_dispatch;
    o->cls = undefined_value;
    o->members = vm->pop();
    return obj;
  }
  value table(int buckets) {
    value t = vm->allocate(tuple_footprint(buckets));
    auto* o = object_at<tuple_object>(t);
    o->record = &hash_table_dispatch;
    o->count = buckets;
    for (int i = 0; i < buckets; ++i) tuple_items(o)[i] = undefined_value;
    return t;
  }
  // The keys, each followed by ",", with a collection after every step.
  std::string walk(property_enumerator& e) {
    std::string out;
    value key, v;
    while (e.next(key, v)) {
      EXPECT_EQ(int_of(v), int_of(key) * 10);
      out += std::to_string(int_of(key)) + ",";
      vm->collect_garbage();
    }
    return out;
  }
};

TEST_F(EnumeratorTest, AnObjectWithoutMembersYieldsNothing) {
  property_enumerator e(*vm, object_with(undefined_value));
  value key, v;
  EXPECT_FALSE(e.next(key, v));
}

TEST_F(EnumeratorTest, AChainIsWalkedFromItsHeadAndThenAgain) {
  value chain = member(1, member(2, member(3, undefined_value)));
  property_enumerator e(*vm, object_with(chain));
  EXPECT_EQ(walk(e), "1,2,3,");
  EXPECT_EQ(walk(e), "1,2,3,");
}

TEST_F(EnumeratorTest, ConstantMembersAreWalkedLikePlainOnes) {
  value chain = member(1, member(2, member(3, undefined_value), member_constant), member_constant);
  property_enumerator e(*vm, object_with(chain));
  EXPECT_EQ(walk(e), "1,2,3,");
}

TEST_F(EnumeratorTest, ATableIsWalkedBucketByBucketSkippingEmptyOnes) {
  value t = table(5);
  vm->push(t);
  value chain = member(4, member(5, undefined_value));
  tuple_items(object_at<tuple_object>(vm->stack_top()))[1] = chain;
  chain = member(7, undefined_value);
  tuple_items(object_at<tuple_object>(vm->stack_top()))[4] = chain;
  property_enumerator e(*vm, object_with(vm->pop()));
  EXPECT_EQ(walk(e), "4,5,7,");
  EXPECT_EQ(walk(e), "4,5,7,");
}

}  // namespace

}  // namespace qvtest
