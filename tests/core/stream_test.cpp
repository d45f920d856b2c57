/*
 * Exercises reference counting, locking, scope guards and streams through small local types. A
 * death counter passed by pointer into each counted object lets a test see that the destructor ran
 * after the object itself is gone. Objects made with new are given up through release, so the
 * order of add_ref and release calls decides when they die.
 */
#include "core/stream.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/lock.h"
#include "core/resource.h"
#include "core/wstr.h"

namespace qvtest {

namespace {

struct counted : tool::resource_x<counted> {
  explicit counted(int* deaths) : deaths_(deaths) {}
  ~counted() override { ++*deaths_; }
  int* deaths_;
};
struct other : tool::resource_x<other> {};

TEST(Resource, LastReleaseDeletes) {
  int deaths = 0;
  auto* r = new counted(&deaths);
  // A new object starts at zero, so the first add_ref gives 1. The count then runs 2, 1, 0, and
  // the destructor runs at 0.
  EXPECT_EQ(r->add_ref(), 1);
  EXPECT_EQ(r->add_ref(), 2);
  EXPECT_EQ(r->release(), 1);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(r->release(), 0);
  EXPECT_EQ(deaths, 1);
}

TEST(Resource, TypeIdTellsInstantiationsApart) {
  int deaths = 0;
  counted a(&deaths), b(&deaths);
  other c;
  tool::resource plain;
  EXPECT_EQ(a.type_id(), b.type_id());
  EXPECT_NE(a.type_id(), c.type_id());
  EXPECT_NE(a.type_id(), nullptr);
  EXPECT_EQ(plain.type_id(), nullptr);
}

TEST(Resource, CountsStayRightAcrossThreads) {
  int deaths = 0;
  auto* r = new counted(&deaths);
  // This reference keeps the count at 1 or more while the threads run, so none of their 40,000
  // paired releases can delete the object early.
  r->add_ref();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([r] {
      for (int i = 0; i < 10000; ++i) {
        r->add_ref();
        r->release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(deaths, 0);
  r->release();
  EXPECT_EQ(deaths, 1);
}

TEST(Resource, FunctorCallsThroughTheBase) {
  struct add : tool::functor {
    int a, b;
    add(int x, int y) : a(x), b(y) {}
    int operator()() override { return a + b; }
  };
  auto* f = new add(2, 3);
  f->add_ref();
  tool::functor& base = *f;
  EXPECT_EQ(base(), 5);
  EXPECT_EQ(base.type_id(), nullptr);
  EXPECT_EQ(f->release(), 0);
}

TEST(Lock, MutexIsRecursive) {
  tool::mutex m;
  int shared = 0;
  {
    tool::auto_lock outer(m);
    tool::auto_lock inner(m);  // the same thread enters again
    ++shared;
  }
  // Both levels have been left here. If leaving freed only one of them, this thread would wait for
  // ever and join would not return.
  std::thread t([&] {
    tool::auto_lock l(m);
    ++shared;
  });
  t.join();
  EXPECT_EQ(shared, 2);
}

TEST(Lock, ScopeGuardsRestore) {
  char flag = 'a';
  {
    tool::auto_restore<char> outer(flag, 'b');
    {
      tool::auto_restore<char> inner(flag, 'c');
      EXPECT_EQ(flag, 'c');
    }
    // The inner guard has put 'b' back by now. The outer one writes the 'a' it saved at
    // construction over whatever is there.
    flag = 'z';
  }
  EXPECT_EQ(flag, 'a');
  tool::wstring name(u"first");
  {
    tool::auto_restore<tool::wstring> r(name, u"second");
    EXPECT_EQ(name, u"second");
  }
  EXPECT_EQ(name, u"first");
  int depth = 0;
  {
    tool::auto_counter c1(depth);
    tool::auto_counter c2(depth);
    EXPECT_EQ(depth, 2);
  }
  EXPECT_EQ(depth, 0);
}

TEST(Stream, BaseHasNoData) {
  tool::stream s;
  EXPECT_EQ(s.read_byte(), -1);
  EXPECT_FALSE(s.write_byte(1));
  s.rewind();
}

TEST(Stream, MemoryOutputAppendsInOrder) {
  tool::array<char> out;
  tool::mem_stream_o<char> s(out);
  tool::stream_o<char>& base = s;
  EXPECT_TRUE(base.write("0123456789", 10));
  EXPECT_TRUE(s.write_all("abcde", 5));
  EXPECT_TRUE(base.put('!'));
  // 10 units from write, 5 from write_all and 1 from put make 16.
  ASSERT_EQ(out.size(), 16);
  EXPECT_EQ(std::string(out.head(), 16), "0123456789abcde!");
}

}  // namespace

}  // namespace qvtest
