// UTF-8 paths handed to std::filesystem and back, and joining two parts of a path.
#include "platform/paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace kotrel::platform {
namespace {

namespace fs = std::filesystem;

TEST(Paths, NonAsciiNamesReachTheFileSystemAsTheyAre) {
  test::TempDir dir;
  const std::vector<std::string> names = {"Tiếng Việt có dấu.srt", "中文字幕.srt",
                                          "ひらがな 한국어.srt", "emoji \xF0\x9F\x8E\xAC.srt"};
  for (const std::string& name : names) {
    EXPECT_EQ(to_utf8(to_fs_path(name)), name);
    std::ofstream(dir.path() / to_fs_path(name)) << name;
  }
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    listed.push_back(to_utf8(entry.path().filename()));
    EXPECT_EQ(dir.read(to_utf8(entry.path())), listed.back());
  }
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

TEST(Paths, JoinPutsOneSeparatorBetween) {
  const std::string sep(1, PATH_SEPARATOR);
  EXPECT_EQ(join_path("base", "x"), "base" + sep + "x");
  EXPECT_EQ(join_path("base" + sep, "x"), "base" + sep + "x");
  EXPECT_EQ(join_path("base/", "x"), "base/x");
  EXPECT_EQ(join_path("", "x"), "x");
  EXPECT_EQ(join_path(sep, "x"), sep + "x");
}

}  // namespace
}  // namespace kotrel::platform
