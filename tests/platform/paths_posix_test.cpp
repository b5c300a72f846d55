// POSIX paths: the bytes go to the system unchanged, and a backslash is part of a name.
#include <gtest/gtest.h>

#include <string>

#include "platform/paths.hpp"

namespace kotrel::platform {
namespace {

TEST(PathsOnPosix, BytesUnchangedAndBackslashIsAName) {
  EXPECT_EQ(to_fs_path("a\xFF"
                       "b")
                .native(),
            "a\xFF"
            "b");
  EXPECT_EQ(join_path("a\\", "b"), "a\\/b");
  EXPECT_FALSE(is_path_separator('\\'));
  EXPECT_TRUE(is_path_separator('/'));
}

}  // namespace
}  // namespace kotrel::platform
