// Formatting tags: which tags count as a cue's edges, how respaced or recased tags in the
// service's answer are put back, and that the text rules leave every tag as it is.
#include <gtest/gtest.h>

#include "engine/subtitle/format_tags.hpp"
#include "engine/text/number_rules.hpp"

namespace kotrel {
namespace {

struct EdgeCase {
  std::string text, prefix, core, suffix;
};

TEST(FormatTags, EdgeTagsAreSplitOffOnlyWhenTheyWrapOrStandAlone) {
  const EdgeCase cases[] = {
      {"<i>Hello</i>", "<i>", "Hello", "</i>"},
      {"{\\an8}Top line", "{\\an8}", "Top line", ""},
      {"{\\an8}<i>Hi <b>there</b></i>", "{\\an8}<i>", "Hi <b>there</b>", "</i>"},
      {"<font color=\"#ff0000\">Red</font>", "<font color=\"#ff0000\">", "Red", "</font>"},
      {"<I> Upper </I>", "<I> ", "Upper", " </I>"},
      {"<i>Line one", "<i>", "Line one", ""},  // closed in the next cue
      {"and the end.</i>", "", "and the end.", "</i>"},
      // The partner is inside: the pair goes to the service together.
      {"<i>Hello</i> world", "", "<i>Hello</i> world", ""},
      {"<i>Line one</i> <i>Line two</i>", "", "<i>Line one</i> <i>Line two</i>", ""},
      {"{\\an8}", "{\\an8}", "", ""},
      // No tags: the text exactly as it is, blanks included.
      {"  Hello  ", "", "  Hello  ", ""},
      {"a < b > c", "", "a < b > c", ""},
      {"<br>Not ours</br>", "", "<br>Not ours</br>", ""},
      {"{no backslash}", "", "{no backslash}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const EdgeTags parts = split_edge_tags(c.text);
    EXPECT_EQ(parts.prefix, c.prefix);
    EXPECT_EQ(parts.core, c.core);
    EXPECT_EQ(parts.suffix, c.suffix);
  }
}

TEST(FormatTags, RespacedOrRecasedTagsAreRestoredWhenTheSameTagsComeBack) {
  const std::string sent = "Go <b>now</b> or <font color=red>never</font>";
  EXPECT_EQ(restore_tags(sent, "Đi < b >ngay</ B> hoặc < FONT  color=red >không bao giờ</font >"),
            "Đi <b>ngay</b> hoặc <font color=red>không bao giờ</font>");
  EXPECT_EQ(restore_tags("{\\i1}x{\\i0}", "{ \\I1}y{\\i0 }"), "{\\i1}y{\\i0}");
  // A tag lost or moved: the answer stays as it came.
  EXPECT_EQ(restore_tags(sent, "Đi ngay</ B> hoặc <font color=red>không</font>"),
            "Đi ngay</ B> hoặc <font color=red>không</font>");
  EXPECT_EQ(restore_tags("<b>a</b> <i>b</i>", "< i >b</i> <b>a</b>"), "< i >b</i> <b>a</b>");
  EXPECT_EQ(restore_tags("plain", "< i >x"), "< i >x");
}

TEST(FormatTags, RulesNeverChangeATag) {
  EXPECT_EQ(apply_rules_keeping_tags("<font size=12>12 ngày</font>", {.num2 = true}),
            "<font size=12>mười hai ngày</font>");
  EXPECT_EQ(
      apply_rules_keeping_tags("{\\pos(10,20)}<font  color=red>a   b</font>  ", {.clean = true}),
      "{\\pos(10,20)}<font  color=red>a b</font>");
  // A noncharacter that the text already held is kept too, in its place.
  EXPECT_EQ(apply_rules_keeping_tags("\xEF\xB7\x90 <b size=2000>2000</b> \xEF\xB7\x90",
                                     {.num4 = true, .clean = true}),
            "\xEF\xB7\x90 <b size=2000>hai nghìn</b> \xEF\xB7\x90");
  const std::string untagged = "Năm 2021  có 365 ngày";
  EXPECT_EQ(apply_rules_keeping_tags(untagged, {true, true, true, true}),
            apply_rules(untagged, {true, true, true, true}));
}

}  // namespace
}  // namespace kotrel
