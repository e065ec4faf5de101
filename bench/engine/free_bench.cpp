// FreeEntity one by one on 25,000 and 100,000 entities, as roots and as children of one pivot,
// beside creating the same entities in the same run: the time per entity should not grow with
// the count (the ratio of the two sizes near 1), as freeing costs only what the freed subtree
// holds.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine3d.h"

namespace {

constexpr int kSmall = 25000;
constexpr int kLarge = 100000;

std::vector<Entity> make(int count, Entity parent) {
  std::vector<Entity> out(static_cast<std::size_t>(count));
  for (Entity& e : out) e = CreatePivot(parent);
  return out;
}

// Creates `count` pivots (under one parent when `nested`), then frees them in creation order.
void BM_FreeOneByOne(benchmark::State& state, bool nested) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ClearWorld(1, 1, 1);
    Entity parent = nested ? CreatePivot(nullptr) : nullptr;
    const std::vector<Entity> all = make(count, parent);
    state.ResumeTiming();
    for (Entity e : all) FreeEntity(e);
  }
  state.counters["ns_per_entity"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  ClearWorld(1, 1, 1);
}

// The baseline: creating the same pivots.
void BM_Create(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ClearWorld(1, 1, 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(make(count, nullptr).data());
  }
  state.counters["ns_per_entity"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  ClearWorld(1, 1, 1);
}

BENCHMARK(BM_Create)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreeOneByOne, roots, false)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreeOneByOne, children_of_one_pivot, true)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
