#include "engine/text/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kotrel {
namespace {

TEST(UnicodeText, WhitespaceSetIsExactlyTheTwentyNineCharacters) {
  const std::vector<char32_t> expected = {
      0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,
      0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
      0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  std::vector<char32_t> found;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (is_whitespace(c)) {
      found.push_back(c);
    }
  }
  EXPECT_EQ(found, expected);
  EXPECT_FALSE(is_whitespace(0x200B));
  EXPECT_FALSE(is_whitespace(0x180E));
  EXPECT_FALSE(is_whitespace(0xFEFF));
}

TEST(UnicodeText, TrimRemovesOnlyWhitespaceAtBothEnds) {
  EXPECT_EQ(trim_whitespace(" \t\u00A0a b\u3000\u2029\n"), "a b");
  EXPECT_EQ(trim_whitespace("\u200Ba\u200B"), "\u200Ba\u200B");
  EXPECT_EQ(trim_whitespace("\u3000 \u202F"), "");
  EXPECT_EQ(trim_whitespace(""), "");
  EXPECT_EQ(trim_whitespace("\xF0\x9F\x98\x80 "), "\xF0\x9F\x98\x80");
}

// A client answers only ASCII-blank texts itself; a translation that is blank in any way says
// nothing. The two must not be confused: a cue of U+00A0 still goes to the service.
TEST(UnicodeText, AsciiBlankAndBlankText) {
  const struct {
    const char* text;
    bool ascii_blank;
    bool blank_text;
  } cases[] = {{"", true, true},         {" \t\r\n\v\f", true, true},
               {"\u00A0", false, true},  {" \u3000\u2029", false, true},
               {"\u200B", false, false}, {" a ", false, false},
               {"\xFF", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_ascii_blank(c.text), c.ascii_blank);
    EXPECT_EQ(is_blank_text(c.text), c.blank_text);
  }
}

// Names that are ASCII by definition are lower-cased byte by byte: nothing else changes, whatever
// the locale (no Turkish dotless i) and unlike the full Unicode mapping.
TEST(UnicodeText, AsciiLowerTouchesOnlyAToZ) {
  EXPECT_EQ(ascii_lower("UTF-16LE ISO_8859-1 @[`{"), "utf-16le iso_8859-1 @[`{");
  EXPECT_EQ(ascii_lower("\u00C9T\u00C9 \u0130"), "\u00C9t\u00C9 \u0130");
  EXPECT_EQ(to_lower("\u00C9T\u00C9"), "\u00E9t\u00E9");
}

TEST(UnicodeText, Utf8Validation) {
  struct Case {
    std::string text;
    std::optional<std::size_t> invalid_at;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {"plain ASCII", std::nullopt},
      {"Vi\xE1\xBB\x87t \xF0\x9F\x98\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF", std::nullopt},
      {"ab\xC0\x80", 2},        // overlong NUL
      {"\xC1\xBF", 0},          // overlong 2-byte
      {"x\xE0\x80\xAF", 1},     // overlong 3-byte '/'
      {"\xF0\x8F\xBF\xBF", 0},  // overlong 4-byte
      {"a\xED\xA0\x80", 1},     // surrogate D800
      {"\xED\xBF\xBF", 0},      // surrogate DFFF
      {"\xF4\x90\x80\x80", 0},  // U+110000
      {"\xF5\x80\x80\x80", 0},  // lead byte beyond range
      {"ok\xE1\xBB", 2},        // truncated at end
      {"\xE1\xBB"
       "a",
       0},           // truncated in the middle
      {"a\x80", 1},  // stray continuation byte
      {"\xFF", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_invalid_utf8(c.text), c.invalid_at) << testing::PrintToString(c.text);
  }
  EXPECT_TRUE(is_valid_utf8("\xE1\xBB\x87"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
}

TEST(UnicodeText, CodePointIterationRoundTrips) {
  const std::vector<char32_t> cps = {U'a',   0x7F,   0x80,    0x7FF,   0x800,
                                     0x1EC7, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  std::string text;
  for (char32_t c : cps) {
    append_utf8(text, c);
  }
  ASSERT_TRUE(is_valid_utf8(text));
  std::vector<char32_t> forward;
  for (std::size_t pos = 0; pos < text.size();) {
    forward.push_back(next_code_point(text, pos));
  }
  EXPECT_EQ(forward, cps);
  std::vector<char32_t> backward;
  for (std::size_t end = text.size(); end > 0;) {
    const char32_t c = previous_code_point(text, end);
    backward.insert(backward.begin(), c);
    std::string encoded;
    append_utf8(encoded, c);
    end -= encoded.size();
  }
  EXPECT_EQ(backward, cps);
}

// Ill-formed UTF-8 is never decoded into a character: overlong forms, surrogates and values
// above U+10FFFF give U+FFFD, and iteration steps over the bad bytes without overrunning.
TEST(UnicodeText, IllFormedSequencesDecodeAsReplacementCharacter) {
  struct Case {
    std::string text;
    std::size_t next_pos;  // where next_code_point leaves `pos` from 0
  };
  const std::vector<Case> cases = {
      {"\xC0\xB1", 1},          // overlong '1'
      {"\xE0\x80\xB1", 1},      // overlong '1', three bytes
      {"\xED\xA0\x80", 1},      // surrogate D800
      {"\xF4\x90\x80\x80", 1},  // U+110000
      {"\xE1\xBB", 2},          // truncated: the whole stub is one error
      {"\xF0\x9F\x98", 3},     {"\x80", 1}, {"\xFF", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::size_t pos = 0;
    EXPECT_EQ(next_code_point(c.text, pos), U'\uFFFD');
    EXPECT_EQ(pos, c.next_pos);
    EXPECT_EQ(previous_code_point("a" + c.text, c.text.size() + 1), U'\uFFFD');
  }
  EXPECT_EQ(trim_whitespace(" \xE2\x80 "), "\xE2\x80");
}

TEST(UnicodeText, AppendingANonCharacterValueGivesReplacementCharacter) {
  for (const char32_t c :
       {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    std::string out = "x";
    append_utf8(out, c);
    EXPECT_EQ(out, "x\uFFFD") << std::hex << static_cast<unsigned>(c);
  }
}

TEST(UnicodeText, DecimalDigitValuesOfEveryScript) {
  struct Case {
    char32_t c;
    int value;
  };
  const std::vector<Case> cases = {
      {U'0', 0},    {U'9', 9},    {0x0660, 0},  {0x0669, 9}, {0xFF12, 2},  // fullwidth
      {0x0967, 1},  {0x1D7CE, 0}, {0x00B2, -1},  // superscript two is No, not Nd
      {0x00BD, -1}, {0x2167, -1}, {0x4E09, -1},  // ½, Roman eight, 三
      {U'a', -1},   {U' ', -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimal_digit_value(c.c), c.value) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(UnicodeText, WordCharactersAreLettersNumbersAndUnderscore) {
  for (char32_t c : {U'a', U'Z', U'5', U'_', char32_t{0xE9}, char32_t{0x4E2D}, char32_t{0xAC00},
                     char32_t{0x00B2}, char32_t{0x00BD}, char32_t{0x2167}, char32_t{0x02B0},
                     char32_t{0x0660}, char32_t{0x01C5}}) {
    EXPECT_TRUE(is_word_char(c)) << std::hex << static_cast<unsigned>(c);
  }
  for (char32_t c : {U' ', U'-', U'.', U'%', char32_t{0x0301}, char32_t{0x203F}, char32_t{0x00A0},
                     char32_t{0x200B}, char32_t{0x3001}, char32_t{0x00}, char32_t{0x20AC}}) {
    EXPECT_FALSE(is_word_char(c)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(UnicodeText, CasedProperty) {
  EXPECT_TRUE(is_cased(U'a'));
  EXPECT_TRUE(is_cased(U'Q'));
  EXPECT_TRUE(is_cased(0x01C5));  // Dž, title-case letter
  EXPECT_FALSE(is_cased(U'1'));
  EXPECT_FALSE(is_cased(U'\''));
  EXPECT_FALSE(is_cased(0x4E2D));
}

TEST(UnicodeText, FullCaseMappingsOfOneCodePoint) {
  struct Case {
    char32_t c;
    const char* title;
    const char* lower;
  };
  const std::vector<Case> cases = {
      {U'a', "A", "a"},
      {U'Q', "Q", "q"},
      {0x00DF, "Ss", "\u00DF"},       // ß
      {0x01C6, "\u01C5", "\u01C6"},   // dž -> Dž
      {0x0130, "\u0130", "i\u0307"},  // İ: full lower mapping has two characters
      {0xFB01, "Fi", "\uFB01"},       // ﬁ ligature
      {0x0345, "\u0399", "\u0345"},   // a combining mark that is Cased still gets its title form
      {0x1EC7, "\u1EC6", "\u1EC7"},   // ệ
      {U'1', "1", "1"},
      {0x4E2D, "\u4E2D", "\u4E2D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(full_title_case(c.c), c.title) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(full_lower_case(c.c), c.lower) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(UnicodeText, ToLowerOfWholeText) {
  EXPECT_EQ(to_lower("Vietnamese (VI)"), "vietnamese (vi)");
  EXPECT_EQ(to_lower("TIẾNG VIỆT"), "tiếng việt");
  EXPECT_EQ(to_lower(""), "");
}

}  // namespace
}  // namespace kotrel
