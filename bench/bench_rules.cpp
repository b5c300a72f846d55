// Throughput of apply_rules over a few MB of mixed Vietnamese, English and CJK subtitle text.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/number_rules.hpp"

namespace {

// A deterministic mix of subtitle-like lines with numbers of 1-6 digits, some in other scripts,
// some against letters, and assorted whitespace.
std::string make_text(std::size_t target_bytes) {
  const std::array<const char*, 16> words = {
      "Năm",     "người",    "không", "được",   "tiếng", "Việt", "the",        "subtitle",
      "meeting", "tomorrow", "我们",  "明天见", "第",    "集",   "こんにちは", "되었습니다"};
  const std::array<const char*, 8> gaps = {" ", " ", " ", "  ", ", ", "\t", " \u00A0", "\u3000"};
  const std::array<const char*, 4> other_digits = {"\u0662\u0660\u0662\u0661", "\uFF12\uFF15",
                                                   "\u0967\u0968\u0969", "2\u0660"};
  std::mt19937 rng(20240601);
  std::string text;
  text.reserve(target_bytes + 256);
  while (text.size() < target_bytes) {
    const int items = 6 + static_cast<int>(rng() % 10);
    for (int i = 0; i < items; ++i) {
      const std::uint32_t pick = rng() % 10;
      if (pick < 6) {
        text += words[rng() % words.size()];
      } else if (pick < 9) {
        const int digits = 1 + static_cast<int>(rng() % 6);
        std::string number;
        for (int d = 0; d < digits; ++d) {
          number.push_back(static_cast<char>('0' + rng() % 10));
        }
        if (rng() % 8 == 0) {
          number += "km";  // not a whole word
        }
        text += number;
      } else {
        text += other_digits[rng() % other_digits.size()];
      }
      text += gaps[rng() % gaps.size()];
    }
    text += "\n";
  }
  return text;
}

const std::string& sample() {
  static const std::string text = make_text(4 << 20);
  return text;
}

void bench_apply_rules(benchmark::State& state, bool num4, bool num3, bool num2, bool clean) {
  const std::string& text = sample();
  for (auto _ : state) {
    std::string out = kotrel::apply_rules(text, num4, num3, num2, clean);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// Per-block shape: the job calls apply_rules once per short subtitle text.
void bench_apply_rules_per_line(benchmark::State& state) {
  const std::string& text = sample();
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  for (auto _ : state) {
    for (const auto line : lines) {
      std::string out = kotrel::apply_rules(line, true, true, true, true);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK_CAPTURE(bench_apply_rules, all_flags, true, true, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench_apply_rules, numbers_only, true, true, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench_apply_rules, clean_only, false, false, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bench_apply_rules_per_line)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
