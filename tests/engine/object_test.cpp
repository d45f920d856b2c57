// Member storage: chains, tables, growth, deletion, enumeration, copies, and
// the making of classes and namespaces.
#include <functional>
#include <string>

#include "engine/bytes.h"
#include "engine/string_obj.h"
#include "engine/tuple.h"
#include "tests/engine/object_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

class MemberStorage : public object_test {
 protected:
  value key(int i) { return sym(("m" + std::to_string(i)).c_str()); }
  void add_numbered(ref obj, int first, int count) {
    for (int i = first; i < first + count; ++i) add(obj, key(i), int_value(i));
  }
  void expect_numbered(ref obj, int count) {
    for (int i = 0; i < count; ++i) EXPECT_EQ(stored(obj, key(i)), int_value(i)) << i;
  }
};

TEST_F(MemberStorage, NinthMemberTurnsTheChainIntoATableOfEightBuckets) {
  ref obj = new_object();
  add_numbered(obj, 0, 8);
  EXPECT_FALSE(in_table_state(obj));
  expect_numbered(obj, 8);
  int32_t bucket = 0;
  find_property(*vm, obj, key(3), nullptr, &bucket);
  EXPECT_EQ(bucket, -1);

  add_numbered(obj, 8, 1);
  ASSERT_TRUE(in_table_state(obj));
  EXPECT_EQ(bucket_count(obj), 8);
  EXPECT_EQ(object_member_count(obj), 9);
  expect_numbered(obj, 9);
  uint32_t hash = 0;
  find_property(*vm, obj, key(3), &hash, &bucket);
  EXPECT_EQ(hash, symbol_id_of(key(3)));
  EXPECT_EQ(bucket, int32_t(hash & 7));
}

// The symbol search of a chain starts by its length: every length a chain
// can have, every position in it, and keys it does not hold (one that
// another object holds, and one past its last member).
TEST_F(MemberStorage, SymbolSearchFindsEveryPositionOfEveryChainLength) {
  ref other = new_object();
  add_numbered(other, 0, 9);
  for (int length = 0; length <= member_chain_limit; ++length) {
    ref obj = new_object();
    add_numbered(obj, 0, length);
    ASSERT_FALSE(in_table_state(obj));
    for (int i = 0; i < length; ++i) {
      value record = find_symbol_member(obj, key(i));
      ASSERT_TRUE(value_is_set(record)) << length << " " << i;
      EXPECT_EQ(member_key(record), key(i));
      EXPECT_EQ(member_value(record), int_value(i)) << length << " " << i;
    }
    EXPECT_FALSE(value_is_set(find_symbol_member(obj, key(length)))) << length;
    EXPECT_FALSE(value_is_set(find_symbol_member(obj, key(8)))) << length;
  }
}

// The quick searches (engine/member_access.h) walk a chain to the VM's chain
// end, which every kind of object starts its chain with: every position of
// every length, a key held nowhere, in the object and in its copy, and after
// a collection that follows a search (which leaves its key in the chain end),
// then after deletions at both ends of the chain.
TEST_F(MemberStorage, QuickSearchesStopAtTheChainEndOfEveryObjectKind) {
  auto last_link = [](value obj) {
    value link = object_of(obj)->members;
    while (is_member_record(link)) link = member_next(link);
    return link;
  };
  auto expect_found = [&](value obj, int i, const char* where) {
    value out, record;
    ASSERT_TRUE(read_plain_member(*vm, obj, key(i), &out)) << where << " " << i;
    EXPECT_EQ(out, int_value(i)) << where << " " << i;
    ASSERT_TRUE(write_plain_member(*vm, obj, key(i), int_value(100 + i))) << where << " " << i;
    ASSERT_TRUE(find_plain_own_member(*vm, obj, key(i), &record)) << where << " " << i;
    EXPECT_EQ(member_value(record), int_value(100 + i)) << where << " " << i;
    ASSERT_TRUE(write_plain_member(*vm, obj, key(i), int_value(i)));
  };
  auto expect_missing = [&](value obj, int i, const char* where) {
    value out = int_value(-1), record;
    EXPECT_FALSE(read_plain_member(*vm, obj, key(i), &out)) << where << " " << i;
    EXPECT_FALSE(write_plain_member(*vm, obj, key(i), int_value(1))) << where << " " << i;
    EXPECT_FALSE(find_plain_own_member(*vm, obj, key(i), &record)) << where << " " << i;
    EXPECT_EQ(out, int_value(-1));
  };
  for (const auto& make : object_kind_makers()) {
    for (int length = 0; length <= member_chain_limit; ++length) {
      ref obj = hold(make());
      add_numbered(obj, 0, length);
      ref copy = hold(clone_object(*vm, obj));
      for (ref o : {obj, copy}) {
        expect_missing(o, length, "before");
        vm->collect_garbage();
        EXPECT_EQ(last_link(o), chain_end_of(*vm));
        for (int i = 0; i < length; ++i) expect_found(o, i, "moved");
        expect_missing(o, length, "moved");
        expect_missing(o, 9, "moved");
        if (length < 3) continue;
        EXPECT_TRUE(object_delete_property(*vm, o, key(0)));
        EXPECT_TRUE(object_delete_property(*vm, o, key(length - 1)));
        EXPECT_EQ(object_member_count(o), length - 2);
        EXPECT_EQ(last_link(o), chain_end_of(*vm));
        for (int i = 1; i < length - 1; ++i) expect_found(o, i, "deleted");
        expect_missing(o, 0, "deleted");
        expect_missing(o, length - 1, "deleted");
      }
    }
    // Grown into a table, whose buckets, empty or not, end in the chain
    // end as the chain did.
    ref obj = hold(make());
    add_numbered(obj, 0, 2 * member_chain_limit + 1);
    ASSERT_TRUE(in_table_state(obj));
    auto* table = object_at<tuple_object>(object_of(obj)->members);
    for (int32_t b = 0; b < table->count; ++b) {
      value link = tuple_items(table)[b];
      while (is_member_record(link)) link = member_next(link);
      EXPECT_EQ(link, chain_end_of(*vm)) << b;
    }
    expect_numbered(obj, 2 * member_chain_limit + 1);
  }
}

// A member that holds the zero value (which the chain end holds too) is
// found as the object's own member: its class's member of the key is never
// read in its place.
TEST_F(MemberStorage, AnOwnMemberHoldingTheZeroValueHidesTheClassMember) {
  ref cls = new_class(undefined_value, "C");
  add(cls, key(1), int_value(7));
  for (int length : {1, 2, 5}) {
    ref obj = new_object(cls);
    add(obj, key(1), value{});
    add_numbered(obj, 2, length - 1);
    value out = int_value(-1);
    EXPECT_FALSE(read_plain_member(*vm, obj, key(1), &out) && out == int_value(7)) << length;
    value found = int_value(-1);
    EXPECT_TRUE(get_property(*vm, obj, key(1), &found));
    EXPECT_EQ(found, value{}) << length;
  }
}

TEST_F(MemberStorage, TableDoublesOnceItHoldsTwoMembersPerBucket) {
  ref obj = new_object();
  add_numbered(obj, 0, 16);
  EXPECT_EQ(bucket_count(obj), 8);
  add_numbered(obj, 16, 1);
  EXPECT_EQ(bucket_count(obj), 16);
  add_numbered(obj, 17, 15);
  EXPECT_EQ(bucket_count(obj), 16);
  add_numbered(obj, 32, 1);
  EXPECT_EQ(bucket_count(obj), 32);
  EXPECT_EQ(object_member_count(obj), 33);
  expect_numbered(obj, 33);
  EXPECT_EQ(keys_of(obj).size(), 33u);
}

TEST_F(MemberStorage, TableKeepsDoublingPastSixtyFourThousandBuckets) {
#if QV_GC_STRESS
  GTEST_SKIP() << "a collection per member is too slow for this many members";
#endif
  // A table that stopped at 65536 buckets made each of a large object's
  // insertions walk a chain as long as its members over 65536.
  vm = std::make_unique<VM>(vm_allow_all, 32 << 20, 8 << 20, 4096);
  ref obj = new_object();
  const int n = 4 * 65536 + 100;
  add_numbered(obj, 0, n);
  EXPECT_EQ(bucket_count(obj), 4 * 65536);
  EXPECT_EQ(object_member_count(obj), n);
  expect_numbered(obj, n);
}

TEST_F(MemberStorage, DeletingEveryMemberLeavesAnEmptyTable) {
  ref obj = new_object();
  add_numbered(obj, 0, 12);
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(object_delete_property(*vm, obj, key(i)));
  EXPECT_FALSE(object_delete_property(*vm, obj, key(0)));
  EXPECT_TRUE(in_table_state(obj));
  EXPECT_EQ(object_member_count(obj), 0);
  EXPECT_TRUE(keys_of(obj).empty());
}

TEST_F(MemberStorage, DeletingFromAChainKeepsTheOtherMembers) {
  ref obj = new_object();
  add_numbered(obj, 0, 5);
  EXPECT_TRUE(object_delete_property(*vm, obj, key(2)));
  EXPECT_EQ(object_member_count(obj), 4);
  EXPECT_FALSE(value_is_set(find_property(*vm, obj, key(2))));
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(stored(obj, key(i)), int_value(i));
}

TEST_F(MemberStorage, DeletingAConstantRaisesAndKeepsIt) {
  for (int members : {3, 12}) {
    ref obj = new_object();
    add_numbered(obj, 1, members - 1);
    add(obj, sym("k"), int_value(7), member_constant);
    std::string message;
    EXPECT_EQ(raised([&] { object_delete_property(*vm, obj, sym("k")); }, &message), error_read_only);
    EXPECT_EQ(message, "Attempt to set a read-only property k");
    EXPECT_EQ(stored(obj, sym("k")), int_value(7));
    EXPECT_EQ(object_member_count(obj), members);
  }
}

// An integer key and a float key of the same value sit in different buckets
// and both answer the integer: a delete takes one record, and a constant
// among them is refused before anything is unlinked. (The integer goes in
// first: a search for it finds the float.)
TEST_F(MemberStorage, TableDeleteOfANumberRemovesExactlyOneRecord) {
  ref obj = new_object();
  add_numbered(obj, 0, 10);
  add(obj, int_value(1), sym("int"));
  add(obj, float_value(1.0), sym("float"));
  ASSERT_NE(member_hash(float_value(1.0)) & 15, member_hash(int_value(1)) & 15);
  EXPECT_TRUE(object_delete_property(*vm, obj, int_value(1)));
  EXPECT_EQ(object_member_count(obj), 11);
  EXPECT_EQ(stored(obj, float_value(1.0)), sym("float"));
  EXPECT_TRUE(object_delete_property(*vm, obj, int_value(1)));
  EXPECT_EQ(object_member_count(obj), 10);
  EXPECT_FALSE(value_is_set(find_property(*vm, obj, float_value(1.0))));

  add(obj, int_value(1), sym("int"), member_constant);
  add(obj, float_value(1.0), sym("float"));
  EXPECT_EQ(raised([&] { object_delete_property(*vm, obj, int_value(1)); }), error_read_only);
  EXPECT_EQ(object_member_count(obj), 12);
  EXPECT_EQ(stored(obj, float_value(1.0)), sym("float"));
  EXPECT_EQ(stored(obj, int_value(1)), sym("int"));
}

// In a chain and in a table, where a float and an integer of equal value
// hash to different buckets.
TEST_F(MemberStorage, KeysMatchByIdentityNumberValueAndStringText) {
  for (int others : {0, 10}) {
    SCOPED_TRACE(others);
    ref obj = new_object();
    add_numbered(obj, 0, others);
    add(obj, float_value(1.0), sym("one"));
    ref text = hold(make_string_from_tool(*vm, u"name"));
    add(obj, text, sym("text"));
    EXPECT_EQ(in_table_state(obj), others > 0);
    EXPECT_EQ(stored(obj, int_value(1)), sym("one"));
    EXPECT_EQ(stored(obj, float_value(1.0)), sym("one"));
    ref same_text = hold(make_string_from_tool(*vm, u"name"));
    EXPECT_EQ(stored(obj, same_text), sym("text"));
    EXPECT_FALSE(value_is_set(find_property(*vm, obj, sym("name"))));
    // A stored integer does not answer a float.
    add(obj, int_value(2), sym("two"));
    EXPECT_FALSE(value_is_set(find_property(*vm, obj, float_value(2.0))));
  }
}

TEST_F(MemberStorage, ObjectKeysAreFoundAfterTheCollectorMovesThem) {
  ref obj = new_object();
  ref keys = hold(make_plain_tuple(*vm, 20));
  for (int i = 0; i < 20; ++i) {
    value k = make_object(*vm, undefined_value);
    tuple_set(keys, i, k);
    add(obj, tuple_get(keys, i), int_value(i));
  }
  ASSERT_TRUE(in_table_state(obj));
  for (int round = 0; round < 3; ++round) {
    vm->collect_garbage();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(stored(obj, tuple_get(keys, i)), int_value(i)) << i;
  }
  EXPECT_TRUE(object_delete_property(*vm, obj, tuple_get(keys, 4)));
  EXPECT_EQ(object_member_count(obj), 19);
  EXPECT_EQ(keys_of(obj).size(), 19u);
}

TEST_F(MemberStorage, BytesKeysAreFoundAfterTheirContentsChange) {
  ref obj = new_object();
  add_numbered(obj, 0, 10);
  ref bytes = hold(make_bytes_filled(*vm, 1, 16));
  add(obj, bytes, sym("data"));
  for (int i = 0; i < 16; ++i) bytes_set(bytes, i, uint8_t(i * 7));
  EXPECT_EQ(stored(obj, bytes), sym("data"));
  ref same_bytes = hold(make_bytes_filled(*vm, 1, 16));
  EXPECT_FALSE(value_is_set(find_property(*vm, obj, same_bytes)));
}

TEST_F(MemberStorage, EnumerationYieldsAChainNewestFirstAndACloneOldestFirst) {
  ref obj = new_object();
  add_numbered(obj, 0, 4);
  EXPECT_EQ(keys_of(obj), (std::vector<value>{key(3), key(2), key(1), key(0)}));
  ref copy = hold(clone_object(*vm, obj));
  EXPECT_EQ(keys_of(copy), (std::vector<value>{key(0), key(1), key(2), key(3)}));
  EXPECT_EQ(object_member_count(copy), 4);
  EXPECT_EQ(stored(copy, key(2)), int_value(2));
}

TEST_F(MemberStorage, CloneOfATableKeepsSizeCountFlagsAndClass) {
  ref cls = new_class(undefined_value, "C");
  ref obj = new_object(cls);
  add_numbered(obj, 0, 20);
  add(obj, sym("c"), int_value(5), member_constant);
  ref copy = hold(clone_object(*vm, obj));
  EXPECT_EQ(object_class(copy), cls.get());
  EXPECT_EQ(bucket_count(copy), bucket_count(obj));
  EXPECT_EQ(object_member_count(copy), 21);
  expect_numbered(copy, 20);
  EXPECT_TRUE(member_is_constant(find_property(*vm, copy, sym("c"))));
  object_set_property(*vm, copy, key(0), int_value(100));
  EXPECT_EQ(stored(obj, key(0)), int_value(0));
}

TEST_F(MemberStorage, EnumerationInValueModePutsTheKeyInRegisterOne) {
  ref obj = new_object();
  add(obj, sym("a"), int_value(1));
  value position = nothing_value;
  EXPECT_EQ(object_next(*vm, &position, obj, 2), int_value(1));
  EXPECT_EQ(vm->registers[1], sym("a"));
  EXPECT_EQ(object_next(*vm, &position, obj, 2), nothing_value);
  EXPECT_EQ(position, undefined_value);
  EXPECT_EQ(vm->registers[1], nothing_value);
  EXPECT_EQ(object_next(*vm, &position, obj, 1), nothing_value);
}

// A constant member differs from a plain one only by its record's kind:
// enumeration, the collector and copies treat both alike and keep the kind.
TEST_F(MemberStorage, ConstantMembersAreEnumeratedMovedAndCopiedAsConstants) {
  ref obj = new_object();
  add(obj, sym("plain"), int_value(1));
  add(obj, sym("fixed"), int_value(2), member_constant);
  add(obj, sym("last"), int_value(3));
  EXPECT_EQ(keys_of(obj), (std::vector<value>{sym("last"), sym("fixed"), sym("plain")}));
  vm->collect_garbage();
  EXPECT_TRUE(member_is_constant(find_property(*vm, obj, sym("fixed"))));
  EXPECT_FALSE(member_is_constant(find_property(*vm, obj, sym("plain"))));
  EXPECT_EQ(stored(obj, sym("fixed")), int_value(2));
  ref copy = hold(clone_object(*vm, obj));
  EXPECT_EQ(keys_of(copy), (std::vector<value>{sym("plain"), sym("fixed"), sym("last")}));
  EXPECT_TRUE(member_is_constant(find_property(*vm, copy, sym("fixed"))));
  EXPECT_EQ(raised([&] { object_set_property(*vm, copy, sym("fixed"), int_value(9)); }),
            error_read_only);
}

TEST_F(MemberStorage, NothingIsStoredAsUndefined) {
  ref obj = new_object();
  add(obj, sym("a"), nothing_value);
  EXPECT_EQ(stored(obj, sym("a")), undefined_value);
}

TEST_F(MemberStorage, NewClassTakesTheGlobalNamespaceForAnUndefinedBase) {
  ref ns = hold(new_class_or_namespace(*vm, undefined_value, sym("N"), false));
  EXPECT_TRUE(is_namespace(ns));
  EXPECT_EQ(object_class(ns), vm->global_scope().ns);
  EXPECT_EQ(class_of(ns)->enclosing, undefined_value);

  vm->current_ns = ns;
  ref cls = hold(new_class_or_namespace(*vm, undefined_value, sym("C"), true));
  vm->current_ns = undefined_value;
  EXPECT_TRUE(is_class(cls));
  EXPECT_EQ(class_of(cls)->name, sym("C"));
  EXPECT_EQ(class_of(cls)->enclosing, ns.get());
  EXPECT_EQ(class_of(cls)->catch_all, undefined_value);
  EXPECT_EQ(object_member_count(cls), 0);
}

TEST_F(MemberStorage, ClassNameIsTheNameOfAClassOnly) {
  ref cls = new_class(undefined_value, "Point");
  EXPECT_EQ(narrow(class_name_of(new_object(cls))), "Point");
  ref ns = hold(make_namespace(*vm, undefined_value, sym("N")));
  EXPECT_EQ(narrow(class_name_of(new_object(ns))), "");
  EXPECT_EQ(narrow(class_name_of(new_object())), "");
  EXPECT_EQ(narrow(class_name_of(int_value(3))), "");
}

TEST_F(MemberStorage, ObjectsClassesAndNamespacesUseTheirHooks) {
  ref cls = new_class(undefined_value, "C");
  ref obj = hold(record_of(cls)->new_instance(*vm, cls));
  EXPECT_TRUE(is_object(obj));
  EXPECT_EQ(object_class(obj), cls.get());
  EXPECT_EQ(printed(obj), "[object Object]");
  ref ns = hold(make_namespace(*vm, undefined_value, sym("N")));
  EXPECT_EQ(raised([&] { record_of(ns)->new_instance(*vm, ns); }), error_cannot_instantiate);
  EXPECT_EQ(class_dispatch.delete_member, nullptr);
  EXPECT_NE(object_dispatch.delete_member, nullptr);
}

}  // namespace
}  // namespace qvtest
