// Windows paths: UTF-16 for the system, both slashes as separators.
#include <gtest/gtest.h>

#include <string>

#include "platform/paths.hpp"

namespace kotrel::platform {
namespace {

TEST(PathsOnWindows, Utf16ForTheSystem) {
  EXPECT_EQ(to_fs_path("C:\\Phim\\Tiếng Việt\\中文.srt").native(),
            L"C:\\Phim\\Ti\u1EBFng Vi\u1EC7t\\\u4E2D\u6587.srt");
  EXPECT_EQ(to_fs_path("\xF0\x9F\x8E\xAC").native(), L"\xD83C\xDFAC");
  // Ill-formed UTF-8 is no exception: its bytes become U+FFFD.
  EXPECT_EQ(to_fs_path("a\xFF"
                       "b")
                .native(),
            L"a\uFFFDb");
}

TEST(PathsOnWindows, BackslashJoinsAndBothSlashesSeparate) {
  EXPECT_EQ(join_path("C:\\Users\\Lan\\AppData\\Local", "KotrelSRTTranslator"),
            "C:\\Users\\Lan\\AppData\\Local\\KotrelSRTTranslator");
  EXPECT_EQ(join_path("C:\\", "x"), "C:\\x");
  EXPECT_EQ(join_path("C:/", "x"), "C:/x");
  EXPECT_TRUE(is_path_separator('\\'));
  EXPECT_TRUE(is_path_separator('/'));
}

}  // namespace
}  // namespace kotrel::platform
