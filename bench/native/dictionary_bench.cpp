// Keyed containers with many entries: aligned address keys (as the stored
// stream writer meets them) and text keys.
#include <benchmark/benchmark.h>

#include "core/dictionary.h"
#include "core/hash_table.h"
#include "core/str.h"

namespace {

// Times filling keyed containers from empty, with the container made inside the timed loop so that
// its growth and teardown count too. Address keys are this base plus multiples of 16, so their low
// four bits are always zero, which is hard on a hash that leans on the low bits. Text keys are
// built once before timing, so formatting them is left out.
constexpr tool::uint64 heap_base = 0x00007f3a12340000ull;

void BM_DictionaryAddressKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    tool::dictionary<tool::uint64, tool::uint> map(36);
    for (int i = 0; i < n; ++i) map[heap_base + tool::uint64(i) * 16] = static_cast<tool::uint>(i);
    int found = 0;
    // Looks up the same n keys again; all were inserted above, so the sum should come to n.
    // Summing also keeps the lookups from being optimized away.
    for (int i = 0; i < n; ++i) found += map.get_index(heap_base + tool::uint64(i) * 16) >= 0;
    benchmark::DoNotOptimize(found);
  }
  // An item is one key, both inserted and looked up.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DictionaryAddressKeys)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_HashTableAddressKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    tool::hash_table<tool::uint64, tool::uint> refs(32);
    // No other call fills the table before its size is read.
    for (int i = 0; i < n; ++i) refs.get_index(heap_base + tool::uint64(i) * 16, true);
    benchmark::DoNotOptimize(refs.size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HashTableAddressKeys)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_DictionaryTextKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  tool::array<tool::string> keys;
  // The keys share the prefix "header-" and differ only in the digits after it.
  for (int i = 0; i < n; ++i) keys.push(tool::string::format("header-%d", i));
  for (auto _ : state) {
    tool::dictionary<tool::string, tool::string> map(36);
    for (int i = 0; i < n; ++i) map[keys[i]] = keys[i];
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DictionaryTextKeys)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
