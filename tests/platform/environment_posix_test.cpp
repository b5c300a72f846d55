// The home folder on POSIX: HOME, else the user database.
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/environment.hpp"
#include "support/scoped_variable.hpp"

namespace kotrel::platform {
namespace {

using test::ScopedVariable;

TEST(UserHomeDirectoryOnPosix, HomeThenUserDatabase) {
  {
    const ScopedVariable home("HOME", "/home/người dùng");
    EXPECT_EQ(user_home_directory(), "/home/người dùng");
  }
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  for (const std::optional<std::string>& home :
       {std::optional<std::string>(""), std::optional<std::string>()}) {
    const ScopedVariable unset_home("HOME", home);
    EXPECT_EQ(user_home_directory(), entry->pw_dir);
  }
}

}  // namespace
}  // namespace kotrel::platform
