#include <windows.h>

#include "platform/environment.hpp"
#include "platform/wide_text.hpp"

namespace kotrel::platform {

// The process environment itself, through the wide calls: the narrow ones give values in the
// ANSI code page, which loses the characters of a Vietnamese or Chinese user name, and the C
// runtime's copy cannot hold a variable that is set but empty.
std::optional<std::string> environment_variable(const char* name) {
  const std::wstring wide_name = utf8_to_wide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return wide_to_utf8(value);
    }
    value.resize(length);  // too small: `length` counts the terminating NUL
  }
}

void set_environment_variable(const char* name, const std::optional<std::string>& value) {
  ::SetEnvironmentVariableW(utf8_to_wide(name).c_str(),
                            value ? utf8_to_wide(*value).c_str() : nullptr);
}

std::string user_home_directory() {
  if (auto profile = environment_variable("USERPROFILE"); profile && !profile->empty()) {
    return *profile;
  }
  const auto drive = environment_variable("HOMEDRIVE");
  const auto path = environment_variable("HOMEPATH");
  if (drive && path) return *drive + *path;
  return {};
}

}  // namespace kotrel::platform
