// The long-text splitter on one huge cue (5,000 code points per piece, as the client cuts):
// the time per byte should stay flat as the text grows.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/text/text_split.hpp"

namespace {

using kotrel::split_long_text;

// range(1): 0 English sentences, 1 Chinese sentences (no blanks), 2 one unbroken word.
std::string make_text(std::size_t bytes, int kind) {
  const std::string unit = kind == 0   ? "The quick brown fox jumps over the lazy dog. "
                           : kind == 1 ? "我们在二零二零年见过面。"
                                       : "é";
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  return out;
}

void BM_SplitLongText(benchmark::State& state) {
  const std::string text =
      make_text(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t pieces = 0;
  for (auto _ : state) {
    auto result = split_long_text(text, 5'000);
    pieces = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["pieces"] = static_cast<double>(pieces);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_SplitLongText)
    ->ArgsProduct({{64 << 10, 512 << 10, 4 << 20}, {0, 1, 2}})
    ->ArgNames({"bytes", "kind"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
