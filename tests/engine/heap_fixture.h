// Test objects for the heap and collector tests: "cells" (a count and that
// many values, all moved by the collector) and native objects of a record
// with a finaliser that counts its calls.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/error.h"
#include "engine/objects.h"
#include "engine/vm.h"

namespace qvtest {

inline size_t cell_size(nlv::value v) {
  return nlv::tuple_footprint(nlv::object_at<nlv::tuple_object>(v)->count);
}

inline nlv::value* cell_items(nlv::value v) {
  return nlv::tuple_items(nlv::object_at<nlv::tuple_object>(v));
}

inline void cell_scan(nlv::VM& vm, nlv::value v) {
  auto* t = nlv::object_at<nlv::tuple_object>(v);
  for (int i = 0; i < t->count; ++i)
    if (nlv::value_is_set(nlv::tuple_items(t)[i]))
      nlv::tuple_items(t)[i] = nlv::gc_move(vm, nlv::tuple_items(t)[i]);
}

inline const nlv::dispatch cell_dispatch = {
    "Cell", &cell_dispatch, nlv::default_get_property, nlv::default_set_property,
    nlv::default_new_instance, nlv::default_print, cell_size, nlv::default_copy,
    cell_scan, nlv::default_hash, nlv::default_get_item, nlv::default_set_item,
    nullptr, nullptr, nullptr, nullptr, nullptr, nlv::value{}, 0, nullptr, nullptr,
    nullptr, nullptr};

// A new cell of n values, each the integer of its index.
inline nlv::value make_cell(nlv::VM& vm, int n) {
  nlv::value v = vm.allocate(nlv::tuple_footprint(n));
  auto* t = nlv::object_at<nlv::tuple_object>(v);
  t->record = &cell_dispatch;
  t->count = n;
  for (int i = 0; i < n; ++i) nlv::tuple_items(t)[i] = nlv::int_value(i);
  return v;
}

inline bool in_space(const nlv::space* s, nlv::value v) {
  return s->holds(nlv::ptr_of(v));
}

// Every finaliser call, in order: the data word it found.
inline std::vector<void*>& finalised() {
  static std::vector<void*> calls;
  return calls;
}

inline void record_finaliser(nlv::VM&, nlv::value obj) {
  void* word;
  std::memcpy(&word, nlv::cobject_data(nlv::object_at<nlv::cobject_object>(obj)), sizeof word);
  finalised().push_back(word);
}

// Heap sizes small enough that a few objects fill a space.
struct vm_test : ::testing::Test {
  nlv::VM* vm = nullptr;
  void make_vm(size_t heap, size_t increment, size_t cells = 1024) {
    vm = new nlv::VM(0, heap, increment, cells);
  }
  void SetUp() override { finalised().clear(); }
  void TearDown() override { delete vm; }
};

}  // namespace qvtest
