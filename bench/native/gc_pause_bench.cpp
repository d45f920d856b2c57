// The collector's pause for live heaps of 10, 50 and 200 MB. The heap holds
// records as an app keeps them (an object of three members: a number, a
// short String and a two-element Array), all reachable; each iteration times
// one collection, which copies every live byte, so that is the longest pause
// a program with this much live data meets. Reported as the iteration time
// (manual) and the counters longest_pause_ms and live_MB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace {

using namespace nlv;

constexpr int32_t records_per_chunk = 1024;
constexpr int32_t max_chunks = 8192;

// One record, left in register 0 (the collector moves it there).
void make_record(VM& vm, int32_t i) {
  vm.check_stack(1);
  vm.push(make_object(vm, vm.object_class));
  object_set_property(vm, vm.stack_top(), symbol_value_of("id"), int_value(i));
  char name[16];
  int n = std::snprintf(name, sizeof name, "n%d", int(i));
  value text = make_string_from_utf8(vm, name, n);
  object_set_property(vm, vm.stack_top(), symbol_value_of("name"), text);
  value tags = make_array(vm, 2);
  array_elements(vm, tags)[0] = int_value(i);
  array_elements(vm, tags)[1] = int_value(i + 1);
  object_set_property(vm, vm.stack_top(), symbol_value_of("tags"), tags);
  vm.registers[0] = vm.pop();
}

// Fills the heap with live records until it holds `bytes`; the chunks hang
// from one Array in the stack's top cell.
void fill_live(VM& vm, size_t bytes) {
  vm.push(make_array(vm, max_chunks));
  int32_t chunks = 0;
  while (chunks < max_chunks) {
    vm.push(make_array(vm, records_per_chunk));
    for (int32_t r = 0; r < records_per_chunk; ++r) {
      make_record(vm, chunks * records_per_chunk + r);
      array_elements(vm, vm.stack_top())[r] = vm.registers[0];
    }
    value chunk = vm.pop();
    array_elements(vm, vm.stack_top())[chunks++] = chunk;
    vm.registers[0] = undefined_value;
    if (vm.current_space->used() >= bytes) {
      vm.collect_garbage();
      if (vm.current_space->used() >= bytes) return;
    }
  }
}

void BM_CollectionPause(benchmark::State& state) {
  const size_t live = size_t(state.range(0)) << 20;
  auto vm = std::make_unique<VM>(vm_allow_all, 4 << 20, 4 << 20, 32768);
  fill_live(*vm, live);
  double longest = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    vm->collect_garbage();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    longest = std::max(longest, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["longest_pause_ms"] = longest * 1e3;
  state.counters["live_MB"] = double(vm->current_space->used()) / double(1 << 20);
  vm->sp = vm->stack_end;
}
BENCHMARK(BM_CollectionPause)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
