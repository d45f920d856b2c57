// Member tables whose buckets end in the VM's chain end: the searches that
// give the chain end their key (the quick read, write and own-member paths,
// find_symbol_member with the VM) and those that have no VM at hand and
// must stop at it by its kind, for every object kind, through growth,
// copies, collections, deletes and enumeration.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/property_enumerator.h"
#include "engine/tuple.h"
#include "tests/engine/object_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

class MemberTable : public object_test {
 protected:
  value key(int i) { return sym(("t" + std::to_string(i)).c_str()); }
  void add_numbered(ref obj, int count) {
    for (int i = 0; i < count; ++i) add(obj, key(i), int_value(i));
  }
  // The last link of every bucket, which must be the chain end.
  void expect_buckets_end_in_chain_end(value obj, const std::string& where) {
    ASSERT_TRUE(in_table_state(obj)) << where;
    auto* table = object_at<tuple_object>(object_of(obj)->members);
    for (int32_t b = 0; b < table->count; ++b) {
      value link = tuple_items(table)[b];
      while (is_member_record(link)) link = member_next(link);
      EXPECT_EQ(link, chain_end_of(*vm)) << where << " bucket " << b;
    }
  }
  // Every search form finds member i holding `v`.
  void expect_found(value obj, int i, value v, const std::string& where) {
    const object_object* o = object_of(obj);
    value out, record;
    ASSERT_TRUE(read_plain_member(*vm, obj, key(i), &out)) << where << " " << i;
    EXPECT_EQ(out, v) << where << " " << i;
    ASSERT_TRUE(find_plain_own_member(*vm, obj, key(i), &record)) << where << " " << i;
    EXPECT_EQ(member_key(record), key(i)) << where << " " << i;
    EXPECT_EQ(find_symbol_member(*vm, o, key(i)), record) << where << " " << i;
    EXPECT_EQ(find_symbol_member(obj, key(i)), record) << where << " " << i;
    EXPECT_EQ(find_property(*vm, obj, key(i)), record) << where << " " << i;
  }
  // Every search form misses key i, the searches without a VM also right
  // after one with it has left the key in the chain end.
  void expect_missing(value obj, int i, const std::string& where) {
    const object_object* o = object_of(obj);
    value out = int_value(-1), record;
    EXPECT_FALSE(read_plain_member(*vm, obj, key(i), &out)) << where << " " << i;
    EXPECT_EQ(out, int_value(-1)) << where << " " << i;
    EXPECT_FALSE(write_plain_member(*vm, obj, key(i), int_value(7))) << where << " " << i;
    EXPECT_FALSE(value_is_set(find_symbol_member(obj, key(i)))) << where << " " << i;
    EXPECT_FALSE(find_plain_own_member(*vm, obj, key(i), &record)) << where << " " << i;
    EXPECT_FALSE(value_is_set(find_property(*vm, obj, key(i)))) << where << " " << i;
    EXPECT_FALSE(value_is_set(find_symbol_member(*vm, o, key(i)))) << where << " " << i;
    EXPECT_FALSE(value_is_set(find_symbol_member(obj, key(i)))) << where << " " << i;
  }
};

// Tables of every size the growth passes through (8 buckets at 9 members,
// 16 past 16, 32 past 32), of objects, classes, namespaces and native
// objects, and their copies: every member is found and written by each
// search, keys held nowhere (in empty buckets and behind records) are
// missed, and a collection leaves every bucket ending in the chain end.
TEST_F(MemberTable, EverySearchStopsAtTheChainEndOfEachBucket) {
  for (const auto& make : object_kind_makers()) {
    for (int count : {9, 16, 17, 33, 70}) {
      ref obj = hold(make());
      add_numbered(obj, count);
      ref copy = hold(clone_object(*vm, obj));
      for (ref o : {obj, copy}) {
        std::string where = std::to_string(count) + (o.get() == obj.get() ? " own" : " copy");
        expect_buckets_end_in_chain_end(o, where);
        for (int i = count; i < count + 40; ++i) expect_missing(o, i, where);
        vm->collect_garbage();
        expect_buckets_end_in_chain_end(o, where + " moved");
        for (int i = 0; i < count; ++i) {
          ASSERT_TRUE(write_plain_member(*vm, o, key(i), int_value(1000 + i))) << where << " " << i;
          expect_found(o, i, int_value(1000 + i), where + " moved");
        }
        for (int i = count; i < count + 40; ++i) expect_missing(o, i, where + " moved");
        EXPECT_EQ(object_member_count(o), count);
      }
    }
  }
}

// Deleting the first and the last record of buckets, then adding the keys
// again, keeps every bucket ending in the chain end and every search right;
// enumeration, which skips empty buckets, lists each member once.
TEST_F(MemberTable, DeletesReAddsAndEnumerationKeepTheBucketEnds) {
  ref obj = new_object();
  const int count = 20;
  add_numbered(obj, count);
  for (int i = 0; i < count; i += 3) ASSERT_TRUE(object_delete_property(*vm, obj, key(i))) << i;
  expect_buckets_end_in_chain_end(obj, "deleted");
  for (int i = 0; i < count; ++i) {
    if (i % 3 == 0) expect_missing(obj, i, "deleted");
    else expect_found(obj, i, int_value(i), "deleted");
  }
  std::vector<value> keys = keys_of(obj);
  EXPECT_EQ(keys.size(), size_t(count - 7));
  for (int i = 0; i < count; i += 3) add(obj, key(i), int_value(-i));
  vm->collect_garbage();
  expect_buckets_end_in_chain_end(obj, "re-added");
  for (int i = 0; i < count; ++i) expect_found(obj, i, int_value(i % 3 ? i : -i), "re-added");
  keys = keys_of(obj);
  ASSERT_EQ(keys.size(), size_t(count));
  std::vector<value> enumerated;
  property_enumerator each(*vm, obj);
  for (value k, v; each.next(k, v);) enumerated.push_back(k);
  EXPECT_EQ(enumerated, keys);
  for (int i = 0; i < count; ++i) EXPECT_EQ(std::count(keys.begin(), keys.end(), key(i)), 1) << i;
}

// A table with a constant member is searched with care, by the walks that
// have no VM: they stop at the chain end even when its key field holds the
// very key they look for, left there by an earlier quick search.
TEST_F(MemberTable, SearchesWithoutTheVmMissKeysLeftInTheChainEnd) {
  ref cls = new_class(undefined_value, "Base");
  add(cls, key(100), int_value(5));
  ref obj = new_object(cls);
  add_numbered(obj, 12);
  add(obj, key(50), int_value(50), member_constant);
  ref plain = new_object(cls);
  add_numbered(plain, 12);
  for (int absent : {13, 60, 100}) {
    // The plain table's quick search leaves the absent key in the chain end.
    EXPECT_FALSE(value_is_set(find_symbol_member(*vm, object_of(plain), key(absent))));
    EXPECT_FALSE(value_is_set(find_symbol_member(obj, key(absent)))) << absent;
    EXPECT_FALSE(value_is_set(find_in_symbol_table(object_of(obj)->members, key(absent)))) << absent;
  }
  value out;
  ASSERT_TRUE(read_plain_member(*vm, plain, key(100), &out));
  EXPECT_EQ(out, int_value(5));
  ASSERT_TRUE(read_plain_member(*vm, obj, key(100), &out));
  EXPECT_EQ(out, int_value(5));
  ASSERT_TRUE(read_plain_member(*vm, obj, key(3), &out));
  EXPECT_EQ(out, int_value(3));
  EXPECT_FALSE(read_plain_member(*vm, obj, key(13), &out));
  EXPECT_TRUE(write_plain_member(*vm, obj, key(4), int_value(44)));
  EXPECT_EQ(stored(obj, key(4)), int_value(44));
  EXPECT_FALSE(write_plain_member(*vm, obj, key(13), int_value(1)));
  EXPECT_FALSE(value_is_set(find_symbol_member(obj, key(13))));
}

}  // namespace
}  // namespace qvtest
