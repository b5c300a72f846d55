// apply_rules on any valid UTF-8 text with every flag combination, checking its promises.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/text/number_rules.hpp"
#include "engine/text/unicode_text.hpp"

using namespace kotrel;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// True when a run of exactly `len` digits stands between non-word characters in `text`.
bool has_whole_word_run(const std::string& text, std::size_t len) {
  std::size_t pos = 0;
  char32_t before = U' ';
  while (pos < text.size()) {
    char32_t c = next_code_point(text, pos);
    if (decimal_digit_value(c) < 0) {
      before = c;
      continue;
    }
    std::size_t run = 1;
    std::size_t end = pos;
    char32_t after = U' ';
    while (end < text.size()) {
      std::size_t next = end;
      after = next_code_point(text, next);
      if (decimal_digit_value(after) < 0) break;
      ++run;
      end = next;
      after = U' ';
    }
    if (run == len && !is_word_char(before) && (end == text.size() || !is_word_char(after)))
      return true;
    pos = end;
    before = U'0';  // the run itself precedes what follows
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!is_valid_utf8(text)) return 0;

  const bool num4 = flags & 1, num3 = flags & 2, num2 = flags & 4, clean = flags & 8;
  const std::string out = apply_rules(text, {num4, num3, num2, clean});

  check(is_valid_utf8(out));
  if (!num4 && !num3 && !num2 && !clean) check(out == text);
  if (num4) check(!has_whole_word_run(out, 4));
  if (num3) check(!has_whole_word_run(out, 3));
  if (num2) check(!has_whole_word_run(out, 2));
  if (clean) {
    bool previous_space = true;  // also rejects whitespace at the start
    for (std::size_t pos = 0; pos < out.size();) {
      bool space = is_whitespace(next_code_point(out, pos));
      check(!(space && previous_space));
      previous_space = space;
    }
    check(out.empty() || !previous_space);
  }
  return 0;
}
