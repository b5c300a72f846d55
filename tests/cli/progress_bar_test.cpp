// The terminal progress bar: its text, in-place redraws, and how few of them a long file causes.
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
}

TEST(ProgressBar, RedrawsInPlaceAndEndsWithALineBreak) {
  std::ostringstream out;
  auto now = std::chrono::steady_clock::time_point{};
  ProgressBar bar(out, [&] { return now; });
  bar.start();
  bar.clear();  // nothing drawn yet: nothing to erase
  EXPECT_EQ(out.str(), "");
  bar.update(1, 2);
  now += seconds(61);
  bar.update(2, 2);
  bar.finish();
  EXPECT_EQ(out.str(),
            "\r[###############...............]  50% (1/2) 0:00"
            "\r[##############################] 100% (2/2) 1:01\n");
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
  bar.finish();
  const std::string text = out.str();
  const auto draws = std::count(text.begin(), text.end(), '\r');
  // 100 percentage steps plus the few seconds that changed within a percentage.
  EXPECT_GE(draws, 100);
  EXPECT_LE(draws, 106);
  EXPECT_THAT(text, ::testing::EndsWith("100% (50000/50000) 0:05\n"));
}

}  // namespace
}  // namespace kotrel::cli
