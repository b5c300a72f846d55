// Reading 2-4 digit numbers as Vietnamese words and collapsing whitespace in translated text.
#pragma once

#include <string>
#include <string_view>

namespace kotrel {

// The Vietnamese word of a digit value 0-9 (NFC).
const std::string& digit_to_word(int d);

// Readings of one run of digit values (each 0-9), exactly two, three or four of them.
std::string convert_2_digits(int a, int b);
std::string convert_3_digits(int a, int b, int c);
std::string convert_4_digits(int a, int b, int c, int d);

// The four text rules, all off by default: read runs of exactly 4, 3 and 2 digits as Vietnamese
// words, and collapse whitespace (the settings' opt_num4 ... opt_clean).
struct TextRules {
  bool num4 = false;
  bool num3 = false;
  bool num2 = false;
  bool clean = false;

  bool any() const { return num4 || num3 || num2 || clean; }
  bool operator==(const TextRules&) const = default;
};

// Rewrites whole-word runs of exactly 4, 3 and 2 digits (any script) as Vietnamese words and,
// with `clean`, collapses every whitespace run to one blank and trims the ends. Never fails; the
// input must be valid UTF-8. With every rule off the text is returned unchanged.
std::string apply_rules(std::string_view text, const TextRules& rules);

}  // namespace kotrel
