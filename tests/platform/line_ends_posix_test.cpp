// Text files on POSIX: LF stays LF.
#include <gtest/gtest.h>

#include <string>

#include "platform/line_ends.hpp"

namespace kotrel::platform {
namespace {

TEST(LineEndsOnPosix, TextIsLeftAlone) {
  std::string text = "1\n00:00:01,000 --> 00:00:02,000\nXin chào\n\n2\n\n";
  to_platform_line_ends(text);
  EXPECT_EQ(text, "1\n00:00:01,000 --> 00:00:02,000\nXin chào\n\n2\n\n");
  EXPECT_STREQ(LINE_SEPARATOR, "\n");
}

}  // namespace
}  // namespace kotrel::platform
