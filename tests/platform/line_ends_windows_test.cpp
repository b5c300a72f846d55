// Text files on Windows: every LF is written as CR LF.
#include <gtest/gtest.h>

#include <string>

#include "platform/line_ends.hpp"

namespace kotrel::platform {
namespace {

TEST(LineEndsOnWindows, EveryLfBecomesCrLf) {
  std::string text = "1\n00:00:01,000 --> 00:00:02,000\nXin chào\n\n2\n\n";
  to_platform_line_ends(text);
  EXPECT_EQ(text, "1\r\n00:00:01,000 --> 00:00:02,000\r\nXin chào\r\n\r\n2\r\n\r\n");
  EXPECT_STREQ(LINE_SEPARATOR, "\r\n");
}

}  // namespace
}  // namespace kotrel::platform
