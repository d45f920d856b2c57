// Module groups as natives reach them: by the kind their module's installer
// numbered, in the table of their own VM, and not after they are released;
// installing twice keeps the first number; a group whose module is not
// installed is in no table.
#include <gtest/gtest.h>

#include <memory>

#include "host/module_groups.h"
#include "tests/host/host_fixture.h"

namespace qv_host_test {
namespace {

struct FirstGroup : ModuleGroupOf<FirstGroup> {
  using ModuleGroupOf::ModuleGroupOf;
};
struct SecondGroup : ModuleGroupOf<SecondGroup> {
  using ModuleGroupOf::ModuleGroupOf;
};
struct NeverInstalledGroup : ModuleGroupOf<NeverInstalledGroup> {
  using ModuleGroupOf::ModuleGroupOf;
};

template <class Group>
std::unique_ptr<ModuleGroup> make(nlv::VM& vm, nlv::value) {
  return std::make_unique<Group>(&vm);
}

TEST(ModuleGroupsTest, EachVmReachesItsOwnGroupOfEachKindUntilTheGroupIsReleased) {
  installGroup<FirstGroup>(u"group_test_a", make<FirstGroup>);
  installGroup<SecondGroup>(u"group_test_b", make<SecondGroup>);
  ASSERT_NE(FirstGroup::kind, SecondGroup::kind);
  script_vm a, b;
  auto a_first = std::make_unique<FirstGroup>(a.vm);
  auto a_second = std::make_unique<SecondGroup>(a.vm);
  auto b_first = std::make_unique<FirstGroup>(b.vm);
  EXPECT_EQ(FirstGroup::of(a.vm), a_first.get());
  EXPECT_EQ(SecondGroup::of(a.vm), a_second.get());
  EXPECT_EQ(FirstGroup::of(b.vm), b_first.get());
  EXPECT_EQ(SecondGroup::of(b.vm), nullptr);
  a_first.reset();
  EXPECT_EQ(FirstGroup::of(a.vm), nullptr);
  EXPECT_EQ(FirstGroup::of(b.vm), b_first.get());
  EXPECT_EQ(SecondGroup::of(a.vm), a_second.get());
}

TEST(ModuleGroupsTest, InstallingAgainKeepsTheKindAndTheListHoldsTheModuleOnce) {
  installGroup<FirstGroup>(u"group_test_a", make<FirstGroup>);
  size_t kind = FirstGroup::kind;
  size_t count = installedModules().size();
  installGroup<FirstGroup>(u"group_test_a", make<FirstGroup>);
  EXPECT_EQ(installModule({u"group_test_a", make<FirstGroup>}), kind);
  EXPECT_EQ(FirstGroup::kind, kind);
  EXPECT_EQ(installedModules().size(), count);
}

// A slot never set, or past the last one, holds no class.
TEST(ModuleGroupsTest, SlotsOutsideTheSetOnesHoldNoClass) {
  script_vm v;
  NeverInstalledGroup group(v.vm);
  EXPECT_FALSE(nlv::value_is_set(group.classAt(0)));  // no slot at all yet
  ASSERT_TRUE(v.run(u"var c = Object;"));
  group.setClass(2, v.get("c"));
  EXPECT_EQ(group.slotCount(), 3u);
  EXPECT_FALSE(nlv::value_is_set(group.classAt(1)));
  EXPECT_EQ(group.classAt(2), v.get("c"));
  EXPECT_FALSE(nlv::value_is_set(group.classAt(3)));
}

TEST(ModuleGroupsTest, AGroupOfAModuleNotInstalledIsInNoTable) {
  script_vm v;
  NeverInstalledGroup group(v.vm);
  EXPECT_EQ(NeverInstalledGroup::of(v.vm), nullptr);
  EXPECT_EQ(ModuleGroup::in(v.vm, ModuleGroup::no_kind), nullptr);
}

}  // namespace
}  // namespace qv_host_test
