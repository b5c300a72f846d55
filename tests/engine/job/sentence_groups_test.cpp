// The sentence rule's pieces: where a sentence ends, cue timings, and splitting a translation back.
#include "engine/job/sentence_groups.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kotrel {
namespace {

using ::testing::ElementsAreArray;

TEST(SentenceGroups, EndOfSentence) {
  const std::pair<const char*, bool> cases[] = {
      {"I went to the", false}, {"store yesterday.", true}, {"Really?!", true},
      {"Wait…", true},          {"我去了商店。", true},     {"真的？", true},
      {"好！", true},           {"He said \"go.\"", true},  {"“Why?”  ", true},
      {"and then,", false},     {"\"Go\"", false},          {"", false},
  };
  for (const auto& [text, ends] : cases) EXPECT_EQ(ends_sentence(text), ends) << text;
}

TEST(SentenceGroups, CueTimes) {
  const auto times = parse_cue_times("00:01:02,345 --> 01:00:00.500 X1:10");
  ASSERT_TRUE(times);
  EXPECT_EQ(times->start_ms, 62'345);
  EXPECT_EQ(times->end_ms, 3'600'500);
  for (const char* bad : {"", "00:01:02 --> 00:01:03,000", "00:01:02,345 -> 00:01:03,000", "1"})
    EXPECT_FALSE(parse_cue_times(bad)) << bad;
}

TEST(SentenceGroups, SplitsTranslationBackInProportion) {
  struct Case {
    const char* translation;
    std::vector<std::string_view> originals;
    bool by_characters;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      // At the blank nearest the originals' proportion.
      {"Tôi đã đến cửa hàng hôm qua.",
       {"I went to the", "store yesterday."},
       false,
       {"Tôi đã đến", "cửa hàng hôm qua."}},
      {"one two three four five six",
       {"aa", "aa", "aa"},
       false,
       {"one two", "three four", "five six"}},
      // Every cue gets a word, however uneven the originals.
      {"Ja  nein doch", {"a very long first line", "b", "c"}, false, {"Ja", "nein", "doch"}},
      {"ab cd", {"x", "yyyyyyyyyyyyyyyyyyyy"}, false, {"ab", "cd"}},
      // Chinese: at characters.
      {"我昨天去了商店。", {"I went to the", "store yesterday."}, true, {"我昨天去", "了商店。"}},
      // Too few blanks: at characters too.
      {"Hallo", {"ab", "ab"}, false, {"Ha", "llo"}},
      // Thai: a vowel sign stays with its consonant.
      {"กินข้าว", {"ab", "ab"}, true, {"กิน", "ข้าว"}},
  };
  for (const auto& c : cases)
    EXPECT_THAT(split_like(c.translation, c.originals, c.by_characters), ElementsAreArray(c.parts))
        << c.translation;
}

TEST(SentenceGroups, CharacterTargets) {
  for (const char* code : {"zh-CN", "zh-TW", "ja", "th", "zh"})
    EXPECT_TRUE(splits_at_characters(code));
  for (const char* code : {"vi", "en", "jw", "tha", "thx"})
    EXPECT_FALSE(splits_at_characters(code));
}

}  // namespace
}  // namespace kotrel
