/*
 * Checks apply_rules, which rewrites whole runs of two, three or four digits as Vietnamese words
 * and tidies whitespace, each under its own flag. The convert functions are pinned first, by exact
 * code points, a table of readings and loops over every digit combination. Tables of short texts
 * then fix which runs count as whole and what passes through untouched. Last, a slow reference
 * built from separate passes is compared with apply_rules on random texts.
 */
#include "engine/text/number_rules.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/text/unicode_text.hpp"

namespace kotrel {
namespace {

using Flags = TextRules;
// Members are set by position: four-digit, three-digit and two-digit runs, then whitespace
// clean-up. Reordering the fields of TextRules would silently change what these constants mean.
constexpr Flags NUM4{true, false, false, false};
constexpr Flags NUM3{false, true, false, false};
constexpr Flags NUM2{false, false, true, false};
constexpr Flags NUMBERS{true, true, true, false};
constexpr Flags CLEAN{false, false, false, true};
constexpr Flags ALL{true, true, true, true};

std::string run_rules(const std::string& text, Flags f) {
  return apply_rules(text, f);
}

// The expected words are spelled with escapes so that an editor or a normalisation step cannot
// swap a precomposed letter for a base letter plus a combining mark, which looks the same but
// differs in bytes.
TEST(NumberRules, DigitWordsAreStoredPrecomposed) {
  const std::vector<std::string> expected = {"kh\u00F4ng", "m\u1ED9t", "hai",      "ba",
                                             "b\u1ED1n",   "n\u0103m", "s\u00E1u", "b\u1EA3y",
                                             "t\u00E1m",   "ch\u00EDn"};
  for (int d = 0; d <= 9; ++d) {
    EXPECT_EQ(digit_to_word(d), expected[static_cast<std::size_t>(d)]) << d;
  }
  // Digits outside 0 to 9 must throw, just past both ends here, and also when the bad value is the
  // last argument of a longer conversion.
  EXPECT_THROW(digit_to_word(10), std::range_error);
  EXPECT_THROW(digit_to_word(-1), std::range_error);
  EXPECT_THROW(convert_3_digits(1, 0, 12), std::range_error);
  // The fixed words, checked code point by code point: mười, mươi, mốt, lăm, lẻ, trăm, nghìn.
  EXPECT_EQ(convert_2_digits(1, 0), "m\u01B0\u1EDDi");
  // A final 1 turns into mốt only from twenty upwards: 21 ends in mốt, while 11 and 01 keep một.
  EXPECT_EQ(convert_2_digits(2, 1), "hai m\u01B0\u01A1i m\u1ED1t");
  EXPECT_EQ(convert_2_digits(1, 5), "m\u01B0\u1EDDi l\u0103m");
  EXPECT_EQ(convert_4_digits(1, 1, 0, 1),
            "m\u1ED9t ngh\u00ECn m\u1ED9t tr\u0103m l\u1EBB m\u1ED9t");
}

// Every reading of the table, both through the convert functions and as a whole text through
// apply_rules with the three number flags.
TEST(NumberRules, WorkedReadings) {
  const std::vector<std::pair<std::string, std::string>> readings = {
      {"00", "không mươi"},
      {"01", "không mươi một"},
      {"05", "không mươi lăm"},
      {"10", "mười"},
      {"11", "mười một"},
      {"15", "mười lăm"},
      {"20", "hai mươi"},
      {"21", "hai mươi mốt"},
      {"24", "hai mươi bốn"},
      {"25", "hai mươi lăm"},
      {"30", "ba mươi"},
      {"99", "chín mươi chín"},
      {"000", "không trăm"},
      {"005", "không trăm lẻ năm"},
      {"045", "không trăm bốn mươi lăm"},
      {"100", "một trăm"},
      {"101", "một trăm lẻ một"},
      {"105", "một trăm lẻ năm"},
      {"110", "một trăm mười"},
      {"111", "một trăm mười một"},
      {"115", "một trăm mười lăm"},
      {"121", "một trăm hai mươi mốt"},
      {"125", "một trăm hai mươi lăm"},
      {"200", "hai trăm"},
      {"345", "ba trăm bốn mươi lăm"},
      {"0000", "không nghìn"},
      {"0500", "không nghìn năm trăm"},
      {"1000", "một nghìn"},
      {"1001", "một nghìn không trăm lẻ một"},
      {"1005", "một nghìn không trăm lẻ năm"},
      {"1010", "một nghìn không trăm mười"},
      {"1011", "một nghìn không trăm mười một"},
      {"1015", "một nghìn không trăm mười lăm"},
      {"1100", "một nghìn một trăm"},
      {"1995", "một nghìn chín trăm chín mươi lăm"},
      {"2000", "hai nghìn"},
      {"2005", "hai nghìn không trăm lẻ năm"},
      {"2010", "hai nghìn không trăm mười"},
      {"2021", "hai nghìn không trăm hai mươi mốt"},
      {"2100", "hai nghìn một trăm"},
      {"9999", "chín nghìn chín trăm chín mươi chín"},
  };
  // Rows must hold two, three or four ASCII digits: the values come from subtracting '0', and the
  // last branch reads d[3] without checking the size.
  for (const auto& [run, reading] : readings) {
    std::vector<int> d;
    for (char ch : run) {
      d.push_back(ch - '0');
    }
    std::string converted;
    if (d.size() == 2) {
      converted = convert_2_digits(d[0], d[1]);
    } else if (d.size() == 3) {
      converted = convert_3_digits(d[0], d[1], d[2]);
    } else {
      converted = convert_4_digits(d[0], d[1], d[2], d[3]);
    }
    EXPECT_EQ(converted, reading) << run;
    // With the three number flags on, the length of the run alone selects the reading, so 005 has
    // to come out as a three-digit number and not as 5.
    EXPECT_EQ(run_rules(run, NUMBERS), reading) << run;
  }
}

// Properties the table spot-checks, over every run: the units words after each tens digit,
// and the four-digit reading as thousands + the hundreds reading of its last three digits.
TEST(NumberRules, ReadingsAgreeAcrossLengths) {
  for (int a = 0; a <= 9; ++a) {
    for (int b = 0; b <= 9; ++b) {
      const std::string two = convert_2_digits(a, b);
      for (int h = 0; h <= 9; ++h) {
        const std::string three = convert_3_digits(h, a, b);
        const std::string hundreds = digit_to_word(h) + " tr\u0103m";
        // A zero tens digit cannot reuse the two-digit reading: 05 alone is "không mươi lăm", but
        // 005 is "không trăm lẻ năm". When the units are zero too, only the hundreds part is left.
        if (a == 0) {
          EXPECT_EQ(three, b == 0 ? hundreds : hundreds + " l\u1EBB " + digit_to_word(b));
        } else {
          EXPECT_EQ(three, hundreds + " " + two) << h << a << b;
        }
        for (int t = 0; t <= 9; ++t) {
          const std::string thousands = digit_to_word(t) + " ngh\u00ECn";
          // The hundreds part is dropped only when all three last digits are zero: 2000 is "hai
          // nghìn", yet 2005 keeps "không trăm" and reads "hai nghìn không trăm lẻ năm".
          EXPECT_EQ(convert_4_digits(t, h, a, b),
                    (h == 0 && a == 0 && b == 0) ? thousands : thousands + " " + three)
              << t << h << a << b;
        }
      }
    }
  }
}

struct RuleCase {
  std::string text;
  Flags flags;
  std::string expected;
};

// EXPECT lets the remaining cases run after a mismatch, and PrintToString escapes control
// characters such as tabs, so the failing input can be told apart in the log.
void check_cases(const std::vector<RuleCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(run_rules(c.text, c.flags), c.expected) << testing::PrintToString(c.text);
  }
}

// A run is taken whole or not at all, so 12345 is never split into a four-digit number and a rest.
// Punctuation ends a run: in "1,000" the 1 is a lone digit and stays, while 000 is read as three
// digits.
TEST(NumberRules, OnlyWholeWordRunsOfTheEnabledLengthsChange) {
  check_cases({
      {"2000-2001", NUM4, "hai nghìn-hai nghìn không trăm lẻ một"},
      {"12345", ALL, "12345"},
      {"1 12345 123456", NUMBERS, "1 12345 123456"},
      {"2000", {false, true, true, false}, "2000"},
      {"10 100 1000", NUMBERS, "mười một trăm một nghìn"},
      {"10 100 1000", NUM3, "10 một trăm 1000"},
      {"3.14", NUM2, "3.mười bốn"},
      {"1,000", NUM3, "1,không trăm"},
      {"08:05", NUM2, "không mươi tám:không mươi lăm"},
      {"25% (25) -25 25,", NUM2, "hai mươi lăm% (hai mươi lăm) -hai mươi lăm hai mươi lăm,"},
      {"«25»\t25\n[25]", NUM2, "«hai mươi lăm»\thai mươi lăm\n[hai mươi lăm]"},
      {"7", ALL, "7"},
  });
}

// One word character on either side is enough to keep the digits. Because a combining mark is not
// a word character, é before 25 blocks the reading when precomposed but not when written as e plus
// U+0301.
TEST(NumberRules, DigitsAgainstWordCharactersStay) {
  check_cases({
      {"2000s", NUMBERS, "2000s"},
      {"km25 25km A25 _15 15_", NUMBERS, "km25 25km A25 _15 15_"},
      {"25\u00B2 \u00B225", NUM2, "25\u00B2 \u00B225"},          // superscript two is No
      {"25\u00BD \u216625", NUM2, "25\u00BD \u216625"},          // ½ and a Roman numeral
      {"\u7B2C25\u96C6", NUM2, "\u7B2C25\u96C6"},                // 第25集
      {"\u7B2C 25 \u96C6", NUM2, "\u7B2C hai mươi lăm \u96C6"},  // with blanks it matches
      {"\u00E925", NUM2, "\u00E925"},                            // precomposed é is a letter
      {"e\u030125", NUM2, "e\u0301hai mươi lăm"},                // combining mark is not
      {"25\u0301", NUM2, "hai mươi lăm\u0301"},
      {"25\u203F", NUM2, "hai mươi lăm\u203F"},  // connector punctuation other than _
      {"\u200B25\u200B", NUM2, "\u200Bhai mươi lăm\u200B"},
  });
}

TEST(NumberRules, DigitsOfOtherScriptsAreReadByValue) {
  check_cases({
      {"\u0662\u0660\u0662\u0661", NUM4, "hai nghìn không trăm hai mươi mốt"},
      {"\uFF12\uFF15", NUM2, "hai mươi lăm"},
      {"2\u0660", NUM2, "hai mươi"},                         // one run across scripts
      {"2\u0660", NUM3, "2\u0660"},                          // ... of two digits, not three
      {"\u0967\u0968\u0969", NUM3, "một trăm hai mươi ba"},  // Devanagari
      {"x\uFF12\uFF15", NUM2, "x\uFF12\uFF15"},
      {"\U0001D7D0\U0001D7D7", NUM2, "hai mươi chín"},  // mathematical bold digits
  });
}

// Any whitespace run becomes one plain space, even a lone no-break or ideographic space, and runs
// at the ends vanish. Text made only of whitespace therefore becomes empty.
TEST(NumberRules, CleanCollapsesWhitespaceRunsAndTrims) {
  check_cases({
      {"  a \t\n b  ", CLEAN, "a b"},
      {" \t\n\u3000\u00A0 ", CLEAN, ""},
      {"a\u00A0b\u202Fc\u3000d", CLEAN, "a b c d"},
      {"a\u2028\u2029\u0085\u001Cb", CLEAN, "a b"},
      {"a\u200Bb \u200B c", CLEAN, "a\u200Bb \u200B c"},  // zero width space is not whitespace
      {"\uFEFFa \u180E b", CLEAN, "\uFEFFa \u180E b"},
      {"a b", CLEAN, "a b"},
      {"", ALL, ""},
      {"  25  ", ALL, "hai mươi lăm"},
      {"x \t 2000\n\n", {true, false, false, true}, "x hai nghìn"},
  });
}

TEST(NumberRules, PassesComposeInOneSentence) {
  EXPECT_EQ(run_rules("Năm 2021 có 365 ngày, 12 tháng", ALL),
            "Năm hai nghìn không trăm hai mươi mốt có ba trăm sáu mươi lăm ngày, mười hai tháng");
}

TEST(NumberRules, AllFlagsOffReturnsTheTextUnchanged) {
  const std::string text = "  12 345\t2000 \u00A0\r\n x  ";
  EXPECT_EQ(run_rules(text, {}), text);
  // Without the clean flag the blanks survive exactly, and the space in "12 345" separates two
  // numbers instead of grouping thousands.
  EXPECT_EQ(run_rules(text, NUMBERS), "  mười hai ba trăm bốn mươi lăm\thai nghìn \u00A0\r\n x  ");
}

TEST(NumberRules, BrokenUtf8NeverFailsAndIsKeptAsItIs) {
  // The literals are split because a hex escape takes every hex digit that follows: "\xFF25" in
  // one piece would be a single escape, not a byte and two digits.
  const std::string broken =
      "\xFF"
      "25 \xE1\xBB"
      "  \x80";
  // Invalid bytes are kept and count as non-word characters.
  EXPECT_EQ(run_rules(broken, NUM2),
            "\xFF"
            "hai mươi lăm \xE1\xBB"
            "  \x80");
  EXPECT_EQ(run_rules(broken, CLEAN),
            "\xFF"
            "25 \xE1\xBB \x80");
  // Overlong forms of digits and of a blank are no digits and no blank.
  const std::string overlong = "a \xC0\xB1\xE0\x80\xB2 \xC0\xA0\xC0\xA0 b";
  // Were the overlong forms decoded leniently, the text would hold the run 12 and a double blank,
  // and the number and clean-up rules would both change it.
  EXPECT_EQ(run_rules(overlong, ALL), overlong);
}

// The rules done the slow, literal way: separate passes in the order 4, 3, 2 over code points,
// each seeing the previous pass's output, then the clean-up.
std::u32string decode_all(std::string_view text) {
  // The loop has no step of its own: next_code_point moves pos forward.
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) {
    out.push_back(next_code_point(text, pos));
  }
  return out;
}

// Handles one run length. Each maximal digit run is replaced or copied unchanged, and the scan
// resumes at its end, so the tail of a longer run is never tried by itself.
std::u32string reference_pass(const std::u32string& text, std::size_t length) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    if (decimal_digit_value(text[i]) < 0) {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i;
    std::vector<int> d;
    while (end < text.size() && decimal_digit_value(text[end]) >= 0) {
      d.push_back(decimal_digit_value(text[end++]));
    }
    // The run is maximal, so its neighbours cannot be digits; this test is about letters,
    // underscores and the like. The start and end of the text count as boundaries.
    const bool whole =
        (i == 0 || !is_word_char(text[i - 1])) && (end == text.size() || !is_word_char(text[end]));
    if (whole && d.size() == length) {
      // The reading arrives as UTF-8 and is decoded again, because the next pass works on code
      // points.
      out += decode_all(length == 4   ? convert_4_digits(d[0], d[1], d[2], d[3])
                        : length == 3 ? convert_3_digits(d[0], d[1], d[2])
                                      : convert_2_digits(d[0], d[1]));
    } else {
      out.append(text, i, end - i);
    }
    i = end;
  }
  return out;
}

std::string reference_rules(const std::string& text, Flags f) {
  std::u32string t = decode_all(text);
  for (const auto& [on, length] : {std::pair{f.num4, 4}, {f.num3, 3}, {f.num2, 2}}) {
    if (on) {
      t = reference_pass(t, static_cast<std::size_t>(length));
    }
  }
  // Blanks at the ends also shrink to one space here; trim_whitespace removes them at the return.
  if (f.clean) {
    std::u32string collapsed;
    for (std::size_t i = 0; i < t.size();) {
      if (!is_whitespace(t[i])) {
        collapsed.push_back(t[i++]);
        continue;
      }
      while (i < t.size() && is_whitespace(t[i])) {
        ++i;
      }
      collapsed.push_back(U' ');
    }
    t = collapsed;
  }
  std::string out;
  for (char32_t c : t) {
    append_utf8(out, c);
  }
  return f.clean ? trim_whitespace(out) : out;
}

// Random texts over the characters that matter, checked against the literal passes.
TEST(NumberRules, OneScanMatchesSeparatePasses) {
  // Mixes digits of several scripts, word characters, near-misses such as superscripts and marks,
  // and many kinds of blank. The plain space is listed twice to be drawn twice as often.
  const std::vector<char32_t> alphabet = {
      U'0',    U'1',   U'2',   U'5',    U'9',   0x0662, 0x0660, 0xFF12, 0x0967,
      0x1D7D0, U'a',   U'Z',   U'_',    0x00E9, 0x1EC7, 0x01B0, 0x4E2D, 0xAC00,
      0x3042,  0x00B2, 0x00BD, 0x2166,  0x0301, U'-',   U'.',   U',',   U'%',
      0x203F,  0x200B, 0xFEFF, 0x1F600, U' ',   U' ',   U'\t',  U'\n',  0x00A0,
      0x202F,  0x3000, 0x2028, 0x0085,  0x1680, 0x2003, 0x205F, 0x180E, 0x001F};
  // The fixed seed and plain remainders repeat the same texts on every run, so a failure can be
  // reproduced. Lengths go from 0 to 13 code points, which includes the empty text.
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = static_cast<int>(rng() % 14);
    for (int i = 0; i < length; ++i) {
      append_utf8(text, alphabet[rng() % alphabet.size()]);
    }
    // Braced initialisers are evaluated left to right, so the four draws reach the flags in a
    // fixed order.
    const Flags f{rng() % 2 == 0, rng() % 2 == 0, rng() % 2 == 0, rng() % 2 == 0};
    // ASSERT stops at the first mismatch, so one fault does not flood the log with thousands of
    // rounds.
    ASSERT_EQ(run_rules(text, f), reference_rules(text, f))
        << testing::PrintToString(text) << " flags " << f.num4 << f.num3 << f.num2 << f.clean;
  }
}

}  // namespace
}  // namespace kotrel
