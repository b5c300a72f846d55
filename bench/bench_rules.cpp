// Throughput of apply_rules over a few MB of mixed Vietnamese, English and CJK subtitle text.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/number_rules.hpp"

namespace {

// How a generated text is put together, in percent of its tokens and gaps.
struct Mix {
  std::uint32_t ascii_numbers;  // ASCII digit runs of 1-6 digits, some against letters
  std::uint32_t other_numbers;  // runs of Arabic-Indic, fullwidth, Devanagari or mixed digits
  std::uint32_t odd_gaps;       // gaps other than one blank: tabs, doubled and no-break spaces
};

// Translated subtitles as they come back: mostly words, a number now and then.
constexpr Mix SUBTITLES{12, 2, 10};
// A stress case: every other token a number, and whitespace that nearly always needs work.
constexpr Mix DENSE{30, 10, 60};

// A deterministic mix of subtitle lines of Vietnamese, English, Chinese, Japanese and Korean.
std::string make_text(std::size_t target_bytes, Mix mix) {
  const std::array<const char*, 24> words = {
      "Năm",  "người",  "không", "được",     "tiếng",      "Việt",       "chúng tôi",  "đã",
      "nói",  "rằng",   "the",   "subtitle", "meeting",    "tomorrow",   "morning",    "is",
      "我们", "明天见", "第",    "集",       "こんにちは", "되었습니다", "trường học", "thành phố"};
  const std::array<const char*, 6> odd_gaps = {"  ", ", ", "\t", " \u00A0", "\u3000", " \u202F "};
  const std::array<const char*, 4> other_digits = {"\u0662\u0660\u0662\u0661", "\uFF12\uFF15",
                                                   "\u0967\u0968\u0969", "2\u0660"};
  std::mt19937 rng(20240601);
  std::string text;
  text.reserve(target_bytes + 256);
  while (text.size() < target_bytes) {
    const int items = 6 + static_cast<int>(rng() % 10);
    for (int i = 0; i < items; ++i) {
      const std::uint32_t pick = rng() % 100;
      if (pick < mix.ascii_numbers) {
        const int digits = 1 + static_cast<int>(rng() % 6);
        for (int d = 0; d < digits; ++d) {
          text.push_back(static_cast<char>('0' + rng() % 10));
        }
        if (rng() % 8 == 0) {
          text += "km";  // not a whole word
        }
      } else if (pick < mix.ascii_numbers + mix.other_numbers) {
        text += other_digits[rng() % other_digits.size()];
      } else {
        text += words[rng() % words.size()];
      }
      text += rng() % 100 < mix.odd_gaps ? odd_gaps[rng() % odd_gaps.size()] : " ";
    }
    text += "\n";
  }
  return text;
}

const std::string& subtitles() {
  static const std::string text = make_text(4 << 20, SUBTITLES);
  return text;
}

const std::string& dense() {
  static const std::string text = make_text(4 << 20, DENSE);
  return text;
}

void bench_apply_rules(benchmark::State& state, const std::string& (*sample)(), bool num4,
                       bool num3, bool num2, bool clean) {
  const std::string& text = sample();
  for (auto _ : state) {
    std::string out = kotrel::apply_rules(text, {num4, num3, num2, clean});
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// The job's shape: one call per subtitle text of a line or two.
void bench_apply_rules_per_line(benchmark::State& state) {
  const std::string& text = subtitles();
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  for (auto _ : state) {
    for (const auto line : lines) {
      std::string out = kotrel::apply_rules(line, {true, true, true, true});
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK_CAPTURE(bench_apply_rules, all_flags, subtitles, true, true, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench_apply_rules, numbers_only, subtitles, true, true, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench_apply_rules, clean_only, subtitles, false, false, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench_apply_rules, all_flags_dense, dense, true, true, true, true)
    ->Unit(benchmark::kMillisecond);
// Reference point: with every flag off the text is only copied.
BENCHMARK_CAPTURE(bench_apply_rules, flags_off, subtitles, false, false, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bench_apply_rules_per_line)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
