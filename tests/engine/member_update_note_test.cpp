// The note a member update (`o.k op= e`) leaves between its read and its
// write: the write goes through the noted record only while the record is
// still the object's member of the key. What the right-hand side may do in
// between (collect, delete the member, grow the object into a table, store
// an accessor) decides whether the note still answers.
#include <functional>
#include <string>

#include "engine/interp_ops.h"
#include "tests/engine/object_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

class MemberUpdateNote : public object_test {};

// Each case notes `k` of an object holding k = 1 (and `others` more
// members), runs `between`, then writes 2 through the note to `receiver`
// (the object as it is now, or the raw value it had when noted, as another
// object that took its place after a collection would be). Where the note
// answers, the object's member must hold the write. (Where allocating
// collects, as in the collector-stress build, any case that allocates
// between finds the note gone.)
TEST_F(MemberUpdateNote, AnswersOnlyWhileTheRecordIsTheObjectsMember) {
  struct c {
    const char* name;
    int others;
    std::function<void(ref)> between;
    bool to_noted_place;  // write to the value the object had when noted
    bool answers;
  } cases[] = {
      {"nothing between", 0, [](ref) {}, false, true},
      {"nothing between, a table", 12, [](ref) {}, false, true},
      {"grown into a table", 7,
       [this](ref o) {
         for (int i = 7; i < 12; ++i) add(o, sym(("m" + std::to_string(i)).c_str()), int_value(i));
         ASSERT_TRUE(in_table_state(o));
       },
       false, true},
      {"a collection, the place it was noted at", 3,
       [this](ref) { vm->collect_garbage(); }, true, false},
      {"a collection, the moved object", 3, [this](ref) { vm->collect_garbage(); },
       false, false},
      {"deleted and added again", 3,
       [this](ref o) {
         ASSERT_TRUE(object_delete_property(*vm, o, sym("k")));
         add(o, sym("k"), int_value(5));
       },
       false, false},
      {"an accessor stored into another member", 3,
       [this](ref o) {
         ASSERT_TRUE(set_property_by_rules(*vm, o, sym("m0"), new_property()));
       },
       false, false},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    ref o = new_object();
    add(o, sym("k"), int_value(1));
    for (int i = 0; i < k.others; ++i) add(o, sym(("m" + std::to_string(i)).c_str()), int_value(i));
    value read;
    ASSERT_TRUE(read_member_for_update(*vm, o, sym("k"), &read));
    EXPECT_EQ(read, int_value(1));
    value noted_place = o.get();
    uint64_t stamp = vm->global_stamp;
    k.between(o);
    bool collected = vm->global_stamp != stamp;
    bool answered = write_noted_member(k.to_noted_place ? noted_place : o.get(), sym("k"), int_value(2));
    EXPECT_EQ(answered, k.answers && !collected);
    if (answered) EXPECT_EQ(stored(o, sym("k")), int_value(2));
  }
}

// The note answers for its own object and key only, and never for a value
// that is no plain member value.
TEST_F(MemberUpdateNote, AnswersForItsOwnObjectAndKeyAlone) {
  ref o = new_object();
  ref twin = new_object();
  ref accessor = new_property();
  for (ref r : {o, twin}) {
    add(r, sym("k"), int_value(1));
    add(r, sym("j"), int_value(1));
  }
  value read;
  ASSERT_TRUE(read_member_for_update(*vm, o, sym("k"), &read));
  EXPECT_FALSE(write_noted_member(twin, sym("k"), int_value(2)));
  EXPECT_FALSE(write_noted_member(o, sym("j"), int_value(2)));
  EXPECT_FALSE(write_noted_member(o, sym("k"), accessor));
  for (ref r : {o, twin})
    for (const char* name : {"k", "j"}) EXPECT_EQ(stored(r, sym(name)), int_value(1)) << name;
  EXPECT_TRUE(write_noted_member(o, sym("k"), int_value(3)));
  EXPECT_EQ(stored(o, sym("k")), int_value(3));
}

}  // namespace
}  // namespace qvtest
