// The home folder on Windows: USERPROFILE, else HOMEDRIVE and HOMEPATH together.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/environment.hpp"
#include "support/scoped_variable.hpp"

namespace kotrel::platform {
namespace {

using test::ScopedVariable;

TEST(UserHomeDirectoryOnWindows, ProfileThenDriveAndPath) {
  const ScopedVariable drive("HOMEDRIVE", "D:");
  const ScopedVariable path("HOMEPATH", "\\Người dùng");
  {
    const ScopedVariable profile("USERPROFILE", "C:\\Users\\Lý Tiểu Long");
    EXPECT_EQ(user_home_directory(), "C:\\Users\\Lý Tiểu Long");
  }
  for (const std::optional<std::string>& profile :
       {std::optional<std::string>(""), std::optional<std::string>()}) {
    const ScopedVariable unset_profile("USERPROFILE", profile);
    EXPECT_EQ(user_home_directory(), "D:\\Người dùng");
  }
  const ScopedVariable unset_profile("USERPROFILE", std::nullopt);
  const ScopedVariable unset_path("HOMEPATH", std::nullopt);
  EXPECT_EQ(user_home_directory(), "");
}

}  // namespace
}  // namespace kotrel::platform
