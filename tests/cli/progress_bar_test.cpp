// The terminal progress bar: its text and label, in-place redraws, and how few of them a long
// file causes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/progress_bar.hpp"

namespace kotrel::cli {
namespace {

using std::chrono::seconds;

TEST(ProgressBar, RendersBarPercentageCountsAndElapsedTime) {
  EXPECT_EQ(ProgressBar::render(0, 3, seconds(0)),
            "[..............................]   0% (0/3) 0:00");
  EXPECT_EQ(ProgressBar::render(2, 3, seconds(75)),
            "[####################..........]  66% (2/3) 1:15");
  EXPECT_EQ(ProgressBar::render(3, 3, seconds(3725)),
            "[##############################] 100% (3/3) 1:02:05");
  EXPECT_EQ(ProgressBar::render(0, 0, seconds(0)),
            "[..............................]   0% (0/0) 0:00");
  // After a label the bar is shorter, so that a line with a long name fits 80 columns.
  EXPECT_EQ(ProgressBar::render(9, 20, seconds(7), "ep3.srt (file 3/5)"),
            "ep3.srt (file 3/5) [#########...........]  45% (9/20) 0:07");
}

TEST(ProgressBar, LabelNamesTheFileAndItsPlaceInARunOfSeveral) {
  struct Case {
    std::string path;
    std::size_t number, count;
    std::string label;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"season 1/ep3.srt", 3, 5, "ep3.srt (file 3/5)"},
           {"ep1.srt", 1, 1, "ep1.srt"},
           {"-", 1, 1, "standard input"},
           // Cut to 24 columns, the last one an ellipsis; a CJK character takes two.
           {"Show.Name.S01E03.1080p.WEB.srt", 1, 2, "Show.Name.S01E03.1080p.… (file 1/2)"},
           {"第一集第二集第三集第四集第五集.srt", 1, 1, "第一集第二集第三集第四…"},
           // Drawn straight to the terminal, so a control character is shown, not obeyed.
           {"a\x1b]0;title\x07.srt", 1, 1, "a\\x1B]0;title\\x07.srt"},
       })
    EXPECT_EQ(progress_label(c.path, c.number, c.count), c.label) << c.path;
}

TEST(ProgressBar, RedrawsInPlaceAndIsErasedAtTheEnd) {
  std::ostringstream out;
  auto now = std::chrono::steady_clock::time_point{};
  ProgressBar bar(out, [&] { return now; });
  bar.start("a.srt");
  bar.clear();  // nothing drawn yet: nothing to erase
  EXPECT_EQ(out.str(), "");
  bar.update(1, 2);
  now += seconds(61);
  bar.update(2, 2);
  bar.finish();
  const std::string last = "a.srt [####################] 100% (2/2) 1:01";
  EXPECT_EQ(out.str(), "\ra.srt [##########..........]  50% (1/2) 0:00\r" + last + "\r" +
                           std::string(last.size(), ' ') + "\r");
}

TEST(ProgressBar, DrawsOncePerPercentOrSecondOnALongFile) {
  std::ostringstream out;
  auto now = std::chrono::steady_clock::time_point{};
  ProgressBar bar(out, [&] { return now; });
  bar.start();
  for (long long i = 1; i <= 50000; ++i) {
    if (i % 10000 == 0) now += seconds(1);
    bar.update(i, 50000);
  }
  const std::string text = out.str();
  const auto draws = std::count(text.begin(), text.end(), '\r');
  // 100 percentage steps plus the few seconds that changed within a percentage.
  EXPECT_GE(draws, 100);
  EXPECT_LE(draws, 106);
  EXPECT_THAT(text, ::testing::EndsWith("100% (50000/50000) 0:05"));
}

}  // namespace
}  // namespace kotrel::cli
