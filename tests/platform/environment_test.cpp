// Environment variables as UTF-8 text: set, set but empty, and not set at all are three cases.
#include "platform/environment.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scoped_variable.hpp"

namespace kotrel::platform {
namespace {

using test::ScopedVariable;

constexpr const char* NAME = "KOTREL_TEST_VARIABLE";

TEST(EnvironmentVariable, SetEmptyAndUnset) {
  const std::optional<std::string> values[] = {"C:\\Users\\Nguyễn Văn Hùng\\AppData\\Local",
                                               "/home/用户/.local", "", std::nullopt};
  for (const auto& value : values) {
    SCOPED_TRACE(value.value_or("(unset)"));
    const ScopedVariable variable(NAME, value);
    EXPECT_EQ(environment_variable(NAME), value);
  }
  EXPECT_EQ(environment_variable(NAME), std::nullopt);
}

}  // namespace
}  // namespace kotrel::platform
