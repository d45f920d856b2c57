/*
 * Checks that the table numbers names from 1 in the order they are first seen, gives a repeated
 * name its old number, and turns a number back into text. Zero stands for no name: intern returns
 * it for null, and name_of returns null for it.
 */
#include "core/symbol_table.h"

#include <gtest/gtest.h>

#include <string>

namespace qvtest {

namespace {

using tool::symbol_table;

TEST(SymbolTable, InternAndNameOf) {
  symbol_table t;
  EXPECT_EQ(t.size(), 0);
  EXPECT_EQ(t.name_of(0), nullptr);
  EXPECT_EQ(t.name_of(1), nullptr);
  EXPECT_EQ(t.intern("ab"), 1);
  EXPECT_EQ(t.intern("a"), 2);
  EXPECT_EQ(t.intern("abc"), 3);
  EXPECT_EQ(t.intern("ab"), 1);
  // An empty string is a real name and takes the next number.
  EXPECT_EQ(t.intern(""), 4);
  EXPECT_EQ(t.intern("\xE9t\xE9"), 5);  // high bytes sort below ASCII
  EXPECT_EQ(t.intern("b"), 6);
  EXPECT_EQ(t.intern("\xE9t\xE9"), 5);
  EXPECT_EQ(t.size(), 6);
  EXPECT_STREQ(t.name_of(1), "ab");
  EXPECT_STREQ(t.name_of(2), "a");
  EXPECT_STREQ(t.name_of(3), "abc");
  EXPECT_STREQ(t.name_of(4), "");
  EXPECT_STREQ(t.name_of(5), "\xE9t\xE9");
  EXPECT_EQ(t.name_of(7), nullptr);
  EXPECT_EQ(t.name_of(-1), nullptr);
  EXPECT_EQ(t.intern(nullptr), 0);
}

TEST(SymbolTable, KeepsItsOwnCopies) {
  symbol_table t;
  char name[] = "temp";
  int n = t.intern(name);
  // Changing the caller's buffer must not reach the stored name.
  name[0] = 'x';
  EXPECT_STREQ(t.name_of(n), "temp");
  EXPECT_EQ(t.intern("temp"), n);
}

// Past 65,535 names and nodes every name keeps its own number.
TEST(SymbolTable, LargeTablesNeverAliasNames) {
  symbol_table t;
  const int count = 70000;
  for (int i = 0; i < count; ++i) ASSERT_EQ(t.intern(("name_" + std::to_string(i)).c_str()), i + 1);
  for (int i = 0; i < count; i += 997) {
    std::string s = "name_" + std::to_string(i);
    EXPECT_EQ(t.intern(s.c_str()), i + 1);
    EXPECT_EQ(s, t.name_of(i + 1));
  }
  // The repeats above added nothing, so the next new name is number 70,001.
  EXPECT_EQ(t.intern("fresh"), count + 1);
  EXPECT_EQ(t.size(), count + 1);
}

}  // namespace

}  // namespace qvtest
