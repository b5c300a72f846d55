/*
 * Reads and changes the process environment through the C library, and finds the home folder from
 * HOME or else the password database.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/environment.hpp"

namespace kotrel::platform {

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

void set_environment_variable(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

std::string user_home_directory() {
  if (auto home = environment_variable("HOME"); home && !home->empty()) return *home;
  // The entry is static storage that a later call may overwrite, so pw_dir is returned as a copy.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

}  // namespace kotrel::platform
