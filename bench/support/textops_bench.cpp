// Replace on 1 MiB with 100,000 occurrences, growing (3 -> 5) and shrinking (5 -> 3), beside a
// plain one-pass find-and-append in the same run; and on texts where every replacement creates the
// next occurrence, beside the restart rule implemented directly. Split's last field at two sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "textops.h"

namespace {

// count occurrences of "abc", each followed by seven other characters, padded to size bytes.
std::string text_with_occurrences(std::size_t size, std::size_t count) {
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < count; ++i) text += "abcdefghij";
  text.append(size - text.size(), 'z');
  return text;
}

std::string rescan_directly(std::string text, const std::string& search,
                            const std::string& replacement) {
  for (std::size_t at = text.find(search); at != std::string::npos; at = text.find(search)) {
    text.replace(at, search.size(), replacement);
  }
  return text;
}

// 1 MiB holding `count` occurrences of `search` at seeded random gaps of filler characters that
// no search text here contains, so no replacement can create a new occurrence.
std::string spaced_occurrences(const std::string& search, std::size_t count) {
  const std::size_t size = 1 << 20;
  std::mt19937 rng(11);
  const std::size_t mean_gap = (size - count * search.size()) / count;
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t gap = mean_gap / 2 + rng() % (mean_gap + 1);
    for (std::size_t k = 0; k < gap && text.size() + search.size() < size; ++k)
      text += static_cast<char>('m' + rng() % 10);
    text += search;
  }
  while (text.size() < size) text += 'q';
  return text;
}

// The plain one-pass form: find, append the span before it and the replacement, go on.
std::string one_pass(const std::string& text, const std::string& search,
                     const std::string& replacement) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(search); at != std::string::npos; at = text.find(search, from)) {
    out.append(text, from, at - from);
    out += replacement;
    from = at + search.size();
  }
  out.append(text, from);
  return out;
}

struct ReplaceCase {
  const char *search, *replacement;
};
const ReplaceCase kGrowing{"abc", "vwxyz"};
const ReplaceCase kShrinking{"vwxyz", "abc"};

const std::string& text_for(const ReplaceCase& c) {
  static const std::string growing = spaced_occurrences(kGrowing.search, 100000);
  static const std::string shrinking = spaced_occurrences(kShrinking.search, 100000);
  return &c == &kGrowing ? growing : shrinking;
}

// Replace, or the one-pass form given the same by-value copies, on one of the two texts.
void BM_ReplaceCase(benchmark::State& state, const ReplaceCase* c, bool plain_one_pass) {
  const std::string& text = text_for(*c);
  const std::string search = c->search, replacement = c->replacement;
  for (auto _ : state) {
    std::string out = plain_one_pass ? one_pass(std::string(text), search, replacement)
                                     : Replace(text, search, replacement);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}

std::string cascading_text(std::size_t size) {
  std::string text(size - 1, 'a');
  return text + 'b';
}

void BM_Replace_1MiB_100k_occurrences(benchmark::State& state) {
  const std::string text = text_with_occurrences(1 << 20, 100000);
  for (auto _ : state) {
    std::string out = Replace(text, "abc", "xy");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}

void BM_Replace_1MiB_cascading(benchmark::State& state) {
  // 'aa...ab' with 'ab' -> 'b': 1,048,575 replacements, each one character left of the last.
  const std::string text = cascading_text(1 << 20);
  for (auto _ : state) {
    std::string out = Replace(text, "ab", "b");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}

void BM_Replace_4KiB_cascading(benchmark::State& state) {
  const std::string text = cascading_text(1 << 12);
  for (auto _ : state) {
    std::string out = Replace(text, "ab", "b");
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_RescanDirectly_4KiB_cascading(benchmark::State& state) {
  const std::string text = cascading_text(1 << 12);
  for (auto _ : state) {
    std::string out = rescan_directly(text, "ab", "b");
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Replace_64KiB_6250_occurrences(benchmark::State& state) {
  const std::string text = text_with_occurrences(1 << 16, 6250);
  for (auto _ : state) {
    std::string out = Replace(text, "abc", "xy");
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_RescanDirectly_64KiB_6250_occurrences(benchmark::State& state) {
  const std::string text = text_with_occurrences(1 << 16, 6250);
  for (auto _ : state) {
    std::string out = rescan_directly(text, "abc", "xy");
    benchmark::DoNotOptimize(out.data());
  }
}

// Split of the last field of a text of `fields` short fields: the whole text is walked once, so
// the time per field should not grow with the count (compare 80,000 with 160,000).
void BM_Split_last_field(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  std::string text;
  for (int i = 0; i < fields; ++i) text += "field" + std::to_string(i % 1000) + ",";
  text.pop_back();
  for (auto _ : state) {
    std::string out = Split(text, ",", fields);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ns_per_field"] = benchmark::Counter(
      static_cast<double>(fields),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// With --benchmark_repetitions, the least of the repetitions: on a machine shared with other
// work, the figure least disturbed by it.
double least(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

BENCHMARK_CAPTURE(BM_ReplaceCase, growing, &kGrowing, false)
    ->Name("Replace/1MiB_100k_growing_3_to_5")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least);
BENCHMARK_CAPTURE(BM_ReplaceCase, growing_one_pass, &kGrowing, true)
    ->Name("OnePass/1MiB_100k_growing_3_to_5")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least);
BENCHMARK_CAPTURE(BM_ReplaceCase, shrinking, &kShrinking, false)
    ->Name("Replace/1MiB_100k_shrinking_5_to_3")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least);
BENCHMARK_CAPTURE(BM_ReplaceCase, shrinking_one_pass, &kShrinking, true)
    ->Name("OnePass/1MiB_100k_shrinking_5_to_3")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least);
BENCHMARK(BM_Replace_1MiB_100k_occurrences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split_last_field)->Arg(80000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replace_1MiB_cascading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replace_64KiB_6250_occurrences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescanDirectly_64KiB_6250_occurrences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replace_4KiB_cascading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescanDirectly_4KiB_cascading)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Both texts hold exactly 100,000 occurrences, and on them the one-pass form gives Replace's
  // result, so the two time the same work.
  for (const ReplaceCase* c : {&kGrowing, &kShrinking}) {
    const std::string& text = text_for(*c);
    std::size_t count = 0;
    for (std::size_t at = text.find(c->search); at != std::string::npos;
         at = text.find(c->search, at + 1))
      ++count;
    if (text.size() != (1u << 20) || count != 100000 ||
        Replace(text, c->search, c->replacement) != one_pass(text, c->search, c->replacement)) {
      std::fprintf(stderr, "textops_bench: the Replace texts are not what they should be\n");
      return EXIT_FAILURE;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
