// Name resolution: reads along the enclosing namespaces and the scope chain,
// writes, definitions, deletes and dotted paths.
#include "engine/resolve.h"
#include "tests/engine/object_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

class Names : public object_test {
 protected:
  ~Names() override { vm->current_ns = undefined_value; }

  value global() { return vm->global_scope().ns; }
  // The value read for the name, or the zero value when not found.
  value read(const char* name) {
    value out = undefined_value;
    return get_variable(*vm, sym(name), &out) ? out : value{};
  }
  value chain_read(const char* name) {
    value out = undefined_value;
    return scope_chain_find(*vm, sym(name), &out) ? out : value{};
  }
  // A namespace N in the global namespace with a class C made inside it,
  // C being the current namespace (as while C's methods run).
  void enter_class_in_namespace() {
    ns = hold(make_namespace(*vm, global(), sym("N")));
    vm->current_ns = ns;
    cls = hold(make_class(*vm, undefined_value, sym("C")));
    vm->current_ns = cls;
  }
  ref ns{}, cls{};
};

TEST_F(Names, ReadsFollowTheClassThenItsEnclosingNamespace) {
  enter_class_in_namespace();
  add(cls, sym("inClass"), int_value(1));
  add(ns, sym("inNamespace"), int_value(2));
  add(global(), sym("inGlobal"), int_value(3));
  EXPECT_EQ(read("inClass"), int_value(1));
  EXPECT_EQ(read("inNamespace"), int_value(2));
  EXPECT_EQ(read("inGlobal"), int_value(3));
  EXPECT_FALSE(value_is_set(read("nowhere")));
}

TEST_F(Names, WritesInsideAClassDoNotReachTheEnclosingNamespace) {
  enter_class_in_namespace();
  add(ns, sym("x"), int_value(1));
  std::string message;
  EXPECT_EQ(raised([&] { set_variable(*vm, sym("x"), int_value(5), false); }, &message), error_variable_not_found);
  EXPECT_EQ(message, "Variable not found - x");
  EXPECT_TRUE(set_variable(*vm, sym("x"), int_value(5), true));
  EXPECT_EQ(stored(global(), sym("x")), int_value(5));
  EXPECT_EQ(stored(ns, sym("x")), int_value(1));
  EXPECT_FALSE(value_is_set(find_property(*vm, cls, sym("x"))));
}

TEST_F(Names, WritesFollowClassLinksFromTheCurrentNamespace) {
  ref base = new_class(undefined_value, "Base");
  add(base, sym("counter"), int_value(0));
  ref obj = new_object(base);
  vm->current_ns = obj;
  set_variable(*vm, sym("counter"), int_value(9), false);
  EXPECT_EQ(stored(base, sym("counter")), int_value(9));
  add(base, sym("fixed"), int_value(1), member_constant);
  EXPECT_EQ(raised([&] { set_variable(*vm, sym("fixed"), int_value(2), false); }), error_read_only);
}

TEST_F(Names, GlobalPropertiesAreCalledOnReadsButNotOnChainLookups) {
  ref prop = new_property();
  add(global(), sym("g"), prop);
  on_call = [](const script_call&) { return int_value(11); };
  EXPECT_EQ(read("g"), int_value(11));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].self, global());
  EXPECT_EQ(chain_read("g"), prop.get());
  EXPECT_EQ(calls.size(), 1u);
  set_variable(*vm, sym("g"), int_value(3), false);
  EXPECT_EQ(calls.back().args, std::vector<value>{int_value(3)});
}

TEST_F(Names, DefinitionsAndCreatingWrites) {
  define_variable(*vm, sym("v"), int_value(1));
  EXPECT_EQ(read("v"), int_value(1));
  std::string message;
  EXPECT_EQ(raised([&] { define_variable(*vm, sym("v"), int_value(2)); }, &message), error_already_defined);
  EXPECT_EQ(message, "const, var or method v already defined");
  EXPECT_EQ(raised([&] { set_variable(*vm, sym("undeclared"), int_value(1), false); }), error_variable_not_found);
  set_variable(*vm, sym("made"), nothing_value, true);
  EXPECT_EQ(stored(global(), sym("made")), undefined_value);
  EXPECT_EQ(raised([&] { scope_set_variable(vm->global_scope(), sym("made"), int_value(1), true); }),
            error_already_defined);
}

TEST_F(Names, ConstantsAndMethodsGoThroughTheDefineHook) {
  define_in_namespace(*vm, sym("K"), int_value(4));
  EXPECT_TRUE(member_is_constant(find_property(*vm, global(), sym("K"))));
  EXPECT_EQ(raised([&] { set_variable(*vm, sym("K"), int_value(5), false); }), error_read_only);
  EXPECT_EQ(raised([&] { define_in_namespace(*vm, sym("K"), int_value(5)); }), error_already_defined);
  std::string message;
  EXPECT_EQ(raised([&] { define_in_namespace(*vm, int_value(3), int_value(5)); }, &message), error_internal);
  EXPECT_EQ(message, "Internal error");
}

TEST_F(Names, AnUnnamedPropertyDefinedInAClassBecomesItsCatchAll) {
  ref c = new_class(undefined_value, "C");
  ref prop = new_property();
  vm->current_ns = c;
  define_variable(*vm, undefined_value, prop);
  EXPECT_EQ(class_of(c)->catch_all, prop.get());
  EXPECT_EQ(object_member_count(c), 0);
}

TEST_F(Names, DeletesTakeTheFirstNamespaceThatHasTheName) {
  ref base = new_class(undefined_value, "Base");
  add(base, sym("x"), int_value(1));
  add(global(), sym("x"), int_value(2));
  ref obj = new_object(base);
  vm->current_ns = obj;
  EXPECT_TRUE(delete_variable(*vm, sym("x")));
  EXPECT_FALSE(value_is_set(find_property(*vm, base, sym("x"))));
  EXPECT_EQ(stored(global(), sym("x")), int_value(2));
  EXPECT_TRUE(delete_variable(*vm, sym("x")));
  EXPECT_FALSE(value_is_set(find_property(*vm, global(), sym("x"))));
  EXPECT_TRUE(delete_variable(*vm, sym("never")));
}

TEST_F(Names, DottedPaths) {
  ref a = new_object();
  ref b = new_object();
  add(b, sym("c"), int_value(3));
  add(a, sym("b"), b);
  add(global(), sym("a"), a);
  add(global(), sym(""), int_value(8));
  EXPECT_EQ(get_value_by_path(*vm, "a"), a.get());
  EXPECT_EQ(get_value_by_path(*vm, "a.b.c"), int_value(3));
  EXPECT_EQ(get_value_by_path(*vm, "a.b."), b.get());
  EXPECT_EQ(get_value_by_path(*vm, ".x"), undefined_value);
  EXPECT_EQ(get_value_by_path(*vm, ""), undefined_value);
  for (const char* missing : {"z", "a.z", "a.b.z", "a.b.c.d"})
    EXPECT_EQ(get_value_by_path(*vm, missing), undefined_value) << missing;
}

TEST_F(Names, ANamespaceGuardPutsItsNamespaceFirst) {
  ref n = hold(make_namespace(*vm, undefined_value, sym("N")));
  add(n, sym("x"), int_value(1));
  add(global(), sym("x"), int_value(2));
  add(global(), sym("y"), int_value(3));
  ref previous = hold(global());
  {
    namespace_guard guard(*vm, n);
    EXPECT_EQ(read("x"), int_value(1));
    EXPECT_EQ(read("y"), int_value(3));
    EXPECT_EQ(chain_read("y"), int_value(3));
    set_variable(*vm, sym("z"), int_value(4), true);
    EXPECT_EQ(stored(n, sym("z")), int_value(4));
  }
  EXPECT_EQ(global(), previous.get());
  EXPECT_EQ(read("x"), int_value(2));
}

TEST_F(Names, ChainLookupsSearchAClassScopeAndItsBases) {
  ref base = new_class(undefined_value, "Base");
  add(base, sym("inherited"), int_value(5));
  ref c = hold(make_class(*vm, base, sym("C")));
  {
    namespace_guard guard(*vm, c);
    EXPECT_EQ(chain_read("inherited"), int_value(5));
    value out;
    EXPECT_FALSE(scope_chain_lookup(&vm->global_scope(), sym("inherited"), &out));
  }
}

}  // namespace
}  // namespace qvtest
