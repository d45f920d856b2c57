// The binding layer over the native API: conversions with defaults, the
// binding kit's argument readers and their messages, pinned holders, entry
// builders and native streams.
#include <cstdio>
#include <string>

#include "engine/binding_kit.h"
#include "engine/nolvek.h"
#include "engine/string_obj.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/native_probe.h"

namespace qvtest {
using namespace nlv;
namespace {

// The nolvek calls take and return bare bits; value{bits} wraps them again, as the printed()
// checks do.
constexpr nolvek_value raw(value v) { return v.bits; }

class NolvekLayerTest : public engine_test {
 protected:
  nolvek_vm* h() { return vm.get(); }
  // Walks the VM's circular list of holders from its sentinel back round to it, comparing
  // addresses only. The holder itself is not read, and 0 means it is not linked.
  int ring_count(const nolvek_pvalue* holder) {
    int n = 0;
    for (nolvek_pvalue* p = vm->pinned_ring.next; p != &vm->pinned_ring; p = p->next) n += p == holder;
    return n;
  }
  // The message of the argument error `read` throws inside a native call
  // with the receiver 1 and the arguments; "" when none.
  std::string read_error(const std::vector<value>& args, std::function<void(kit::call&)> read) {
    std::string message;
    call_as_native(*vm, int_value(1), args, [&](VM& v) {
      kit::call c(&v);
      // The refusal is caught inside the body, so the native call still returns normally with
      // undefined, and the text is copied out while the exception is alive.
      try {
        read(c);
      } catch (const kit::refusal& e) {
        message = narrow(tool::wstring(e.text));
      }
      return undefined_value;
    });
    return message;
  }
};

TEST_F(NolvekLayerTest, ConversionsAnswerTheDefaultForOtherKinds) {
  // A float is not cut to an integer: 2.5 gives the default 7. The other direction does convert,
  // so the integer 2 reads as 2.0 below.
  EXPECT_EQ(nolvek::value_to_int(raw(float_value(2.5)), 7), 7);
  EXPECT_EQ(nolvek::value_to_int(raw(int_value(3)), 7), 3);
  EXPECT_EQ(nolvek::value_to_float(raw(int_value(2)), 0.5), 2.0);
  EXPECT_EQ(nolvek::value_to_float(raw(sym("x")), 0.5), 0.5);
  // The integer 0 is not taken as false. It is no boolean, so the default, true, comes back.
  EXPECT_TRUE(nolvek::value_to_bool(raw(int_value(0)), true));
  EXPECT_FALSE(nolvek::value_to_bool(raw(false_value), true));
  EXPECT_EQ(std::string(nolvek::value_symbol_name(raw(sym("abc"))).c_str()), "abc");
  // Symbols and Strings do not stand in for each other: each reader answers empty text for the
  // other kind.
  EXPECT_EQ(nolvek::value_symbol_name(raw(make_string(*vm, u"abc", 3))).length(), 0);
  EXPECT_EQ(nolvek::value_to_wstring(raw(make_string(*vm, u"wide", 4))), tool::wstring(u"wide"));
  EXPECT_EQ(nolvek::value_to_wstring(raw(sym("wide"))).length(), 0);
  EXPECT_TRUE(nolvek::value_is_bool(raw(true_value)));
  EXPECT_FALSE(nolvek::value_is_bool(raw(int_value(1))));
  EXPECT_EQ(nolvek::make_undefined(), raw(undefined_value));
  EXPECT_EQ(nolvek::make_null(), raw(null_value));
  EXPECT_EQ(nolvek::make_nothing(), raw(nothing_value));
  EXPECT_EQ(printed(value{nolvek::make_string_here(u"here")}), "\"here\"");
  EXPECT_EQ(nolvek::call_function(h(), 0, raw(int_value(1)), nullptr, 0), raw(undefined_value));
}

TEST_F(NolvekLayerTest, TypedReadsNameTheParameterAndTheKind) {
  value arg = int_value(5);
  // Parameters count from 0, so with one argument index 1 is missing. Without a default that is
  // refused with the same message form as a wrong kind; with one, as in the next check, the
  // default 9 is the answer.
  EXPECT_EQ(read_error({arg}, [](kit::call& c) {
              EXPECT_EQ(c.integer(0), 5);
              c.integer(1);
            }),
            "parameter 1, expecting integer");
  EXPECT_EQ(read_error({arg}, [](kit::call& c) { EXPECT_EQ(c.integer(1, 9), 9); }), "");
  EXPECT_EQ(read_error({int_value(0)}, [](kit::call& c) { c.boolean(0); }), "parameter 0, expecting boolean");
  EXPECT_EQ(read_error({sym("s")}, [](kit::call& c) { c.text(0); }), "parameter 0, expecting string");
  EXPECT_EQ(read_error({true_value}, [](kit::call& c) { c.number(0); }), "parameter 0, expecting float");
}

TEST_F(NolvekLayerTest, ReadsConvert) {
  value text = make_string(*vm, u"abc", 3);
  // Keeps the String in a VM stack slot, from which the argument list reads it back; the drop at
  // the end balances this push.
  vm->push(text);
  call_as_native(*vm, int_value(1), {int_value(2), vm->stack_top(), true_value, int_value(4)}, [&](VM& v) {
    kit::call c(&v);
    EXPECT_EQ(c.count(), 4u);
    EXPECT_EQ(c.self(), raw(int_value(1)));
    EXPECT_EQ(c.value(0), raw(int_value(2)));
    EXPECT_EQ(c.number(0), 2.0);
    EXPECT_EQ(c.text(1), tool::wstring(u"abc"));
    EXPECT_TRUE(c.boolean(2));
    // Index 4 is one past the last of four arguments: the untyped read answers zero bits, where a
    // typed read without a default would throw.
    EXPECT_EQ(c.value(4), 0u);
    return undefined_value;
  });
  vm->drop(1);
}

TEST_F(NolvekLayerTest, PinnedHoldersAttachOnceAndDetach) {
  {
    nolvek::pinned p(h());
    // The holder already has its VM from the constructor, so this second attach must leave it in
    // the ring once, not twice.
    p.attach(h());
    EXPECT_EQ(ring_count(&p), 1);
    EXPECT_FALSE(p.is_set());
    p.set(raw(make_string(*vm, u"x", 1)));
    // A collection may move the String, so get() has to answer its present place.
    vm->collect_garbage();
    EXPECT_EQ(printed(value{p.get()}), "\"x\"");
    p.detach();
    EXPECT_EQ(p.vm, nullptr);
    // Attached again so that the end of the scope meets a linked holder, not a detached one.
    p.attach(h());
  }
  nolvek_pvalue* alone = nolvek::nolvek_pvalue_with(h(), raw(int_value(3)));
  EXPECT_EQ(alone->value, raw(int_value(3)));
  EXPECT_EQ(ring_count(alone), 1);
  // This holder comes as a plain pointer, with no scope to end it, so it is disposed of by hand.
  alone->dispose();
}

TEST_F(NolvekLayerTest, EntryBuildersAndTerminators) {
  nolvek_method_def end = nolvek::end_methods();
  EXPECT_EQ(end.name, nullptr);
  EXPECT_EQ(end.handler.plain, nullptr);
  nolvek_prop_def p = nolvek::property("p", nullptr);
  EXPECT_STREQ(p.name, "p");
  EXPECT_EQ(p.type, nullptr);
  nolvek_const_def c = nolvek::constant("C", 12);
  EXPECT_EQ(c.value.i, 12);
  EXPECT_EQ(c.type, nolvek_const_int);
  EXPECT_EQ(nolvek::end_constants().name, nullptr);
  EXPECT_EQ(nolvek::end_properties().setter.plain, nullptr);
}

TEST_F(NolvekLayerTest, AMissingFileReadsAsEmptyAndKeepsItsName) {
  // Opening a missing file does not throw; the first read answers -1, the same as at the end of a
  // stream.
  nolvek::file_istream missing(tool::wstring(u"/nonexistent/dir/file.txt"));
  EXPECT_EQ(missing.read(), -1);
  EXPECT_EQ(tool::wstring(missing.name()), tool::wstring(u"/nonexistent/dir/file.txt"));
  missing.close();
}

TEST_F(NolvekLayerTest, AFileStreamReadsBytesThroughTheEngine) {
  std::string path = ::testing::TempDir() + "nolvek_stream.txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("= 6 * 7;", f);
  std::fclose(f);
  nolvek::file_istream in{tool::wstring(path.c_str())};
  nolvek_stream* record = in.record();
  int ch = 0;
  // Success is the return value and the character comes through the pointer, so the two are
  // checked apart.
  EXPECT_TRUE(record->callbacks->input(record, &ch));
  EXPECT_EQ(ch, '=');
  EXPECT_FALSE(record->callbacks->output(record, 'x'));
  record->callbacks->close(record);
  // Closing through the record closes the stream object too: -1 comes back although only the first
  // of the eight bytes was read.
  EXPECT_EQ(in.read(), -1);
  in.close();  // a second close does nothing
  std::remove(path.c_str());
}

}  // namespace
}  // namespace qvtest
