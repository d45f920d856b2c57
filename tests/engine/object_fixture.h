// Objects built by hand for the member, name and function tests: values held
// in pinned holders (every allocation may move them), and a stand-in for the
// interpreter that records the script calls made through Properties.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "tests/engine/probe.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/roots.h"
#include "engine/stream.h"
#include "engine/struct.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace qvtest {

using namespace nlv;

// A held value: reads the holder each time, so it is never stale.
struct ref {
  const pinned* holder;
  operator value() const { return holder->get(); }
  value get() const { return holder->get(); }
};

struct script_call {
  value self;
  value fn;
  std::vector<value> args;
};

class object_test : public ::testing::Test {
 protected:
  object_test() : vm(std::make_unique<VM>(vm_allow_all, 64 * 1024, 64 * 1024, 4096)) {
    saved_caller_ = script_caller();
    current() = this;
    script_caller() = [](VM&, value self, value fn, value, int argc, const value* argv) {
      object_test* t = current();
      t->calls.push_back({self, fn, std::vector<value>(argv, argv + argc)});
      return t->on_call ? t->on_call(t->calls.back()) : undefined_value;
    };
  }
  ~object_test() override {
    script_caller() = saved_caller_;
    current() = nullptr;
  }

  value sym(const char* name) { return symbol_value_of(name); }

  // What printing the value writes.
  std::string printed(value v) { return qvtest::printed(*vm, v); }

  // The code of the error the call raises (-1 when none), and its message.
  int raised(const std::function<void()>& call, std::string* message = nullptr) {
    return qvtest::raised(*vm, call, message);
  }

  // A value kept up to date across collections.
  ref hold(value v) {
    held_.push_back(std::make_unique<pinned>(vm.get(), v));
    return ref{held_.back().get()};
  }

  ref new_object(value cls = undefined_value) { return hold(make_object(*vm, cls)); }
  ref new_class(value base, const char* name) { return hold(make_class(*vm, base, sym(name))); }
  // A Property whose calls the test answers through on_call.
  ref new_property() {
    return hold(make_property(*vm, undefined_value, undefined_value, undefined_value,
                              undefined_value));
  }

  // Adds a member the object does not have yet.
  void add(value obj, value key, value v, int32_t flags = 0) {
    uint32_t hash = 0;
    int32_t bucket = -1;
    ASSERT_FALSE(value_is_set(find_property(*vm, obj, key, &hash, &bucket)));
    object_add_member(*vm, obj, key, v, hash, bucket, flags);
  }

  // The stored value of the key, or the zero value.
  value stored(value obj, value key) {
    value r = find_property(*vm, obj, key);
    return value_is_set(r) ? member_value(r) : value{};
  }

  // Keys in enumeration order (mode 1).
  std::vector<value> keys_of(value obj) {
    std::vector<value> keys;
    value position = nothing_value;
    for (;;) {
      value k = object_next(*vm, &position, obj, 1);
      if (k == nothing_value) break;
      keys.push_back(k);
    }
    return keys;
  }

  // One maker for each kind of value with the object layout: an Object, a
  // Class, a Namespace and a native object.
  std::vector<std::function<value()>> object_kind_makers() {
    return {
        [this] { return make_object(*vm, undefined_value); },
        [this] { return make_class(*vm, undefined_value, sym("C")); },
        [this] { return make_namespace(*vm, undefined_value, sym("N")); },
        [this] { return vm->make_native_object(&cobject_dispatch); },
    };
  }

  bool in_table_state(value obj) { return is_hash_table(object_of(obj)->members); }
  int32_t bucket_count(value obj) {
    return object_at<tuple_object>(object_of(obj)->members)->count;
  }

  std::unique_ptr<VM> vm;
  std::vector<script_call> calls;
  std::function<value(const script_call&)> on_call;

 private:
  static object_test*& current() {
    static object_test* t = nullptr;
    return t;
  }
  script_call_fn saved_caller_;
  std::vector<std::unique_ptr<pinned>> held_;
};

}  // namespace qvtest
