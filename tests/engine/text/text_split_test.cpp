// Cutting long texts for translation requests: where the cuts fall, and that nothing is lost.
#include "engine/text/text_split.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kotrel {
namespace {

TEST(TextSplit, CutsAfterSentencesThenAtBlanksNeverInsideACharacter) {
  struct Case {
    std::string text;
    std::size_t max;
    std::vector<std::string> pieces;
    std::vector<std::string> joiners;
  };
  const std::vector<Case> cases = {
      {"Aaa bbb ccc. Ddd eee fff", 20, {"Aaa bbb ccc.", "Ddd eee fff"}, {" ", ""}},
      // A sentence end in the first half loses to the last blank.
      {"Aa. Bbb ccc ddd eee fff", 20, {"Aa. Bbb ccc ddd eee", "fff"}, {" ", ""}},
      {"aaaa bbbb cccc dddd", 10, {"aaaa bbbb", "cccc dddd"}, {" ", ""}},
      {"aaaa \t\n bbbb", 6, {"aaaa", "bbbb"}, {" \t\n ", ""}},
      {"日本語です。次の文です。", 7, {"日本語です。", "次の文です。"}, {"", ""}},
      {"ééééé", 2, {"éé", "éé", "é"}, {"", "", ""}},
      {"exact", 5, {"exact"}, {""}},
      {"short", 10, {"short"}, {""}},
      {"abc", 0, {"a", "b", "c"}, {"", "", ""}},
      {"", 5, {""}, {""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts, joiners;
    std::string joined;
    for (const auto& p : split_long_text(c.text, c.max)) {
      texts.push_back(p.text);
      joiners.push_back(p.joiner);
      joined += p.text + p.joiner;
    }
    EXPECT_EQ(texts, c.pieces) << c.text;
    EXPECT_EQ(joiners, c.joiners) << c.text;
    EXPECT_EQ(joined, c.text);
  }
}

}  // namespace
}  // namespace kotrel
