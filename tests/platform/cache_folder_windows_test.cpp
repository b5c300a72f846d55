// The program's cache folder on Windows: under LOCALAPPDATA, and none without it.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/cache_folder.hpp"

namespace kotrel::platform {
namespace {

TEST(CacheFolderOnWindows, UnderLocalAppData) {
  const auto folder = [](std::map<std::string, std::string> env) {
    return program_cache_folder([&](const char* name) -> std::optional<std::string> {
      const auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    });
  };
  EXPECT_EQ(folder({{"LOCALAPPDATA", "C:\\Users\\Đặng Thu\\AppData\\Local"}}),
            "C:\\Users\\Đặng Thu\\AppData\\Local\\KotrelSRTTranslator");
  // The POSIX variables play no part.
  EXPECT_EQ(folder({{"LOCALAPPDATA", ""}, {"HOME", "C:\\home"}, {"XDG_CACHE_HOME", "C:\\c"}}), "");
  EXPECT_EQ(folder({}), "");
}

}  // namespace
}  // namespace kotrel::platform
