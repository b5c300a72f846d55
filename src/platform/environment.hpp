// The process environment and the user's home folder, as UTF-8 text.
#pragma once

#include <optional>
#include <string>

namespace kotrel::platform {

// The variable's value, or nullopt when it is not set at all (set but empty gives "").
std::optional<std::string> environment_variable(const char* name);
// Sets the variable, or removes it for nullopt. Tests use it to try both cases.
void set_environment_variable(const char* name, const std::optional<std::string>& value);

// The user's home folder, or "" when the system knows none.
std::string user_home_directory();

}  // namespace kotrel::platform
