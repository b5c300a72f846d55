// UTF-8 <-> UTF-16 for the wide Win32 and CRT calls, and the system's text for an error code.
// Windows only.
#pragma once

#include <string>
#include <string_view>

namespace kotrel::platform {

// Ill-formed input gives U+FFFD in its place.
std::wstring utf8_to_wide(std::string_view utf8);
std::string wide_to_utf8(std::wstring_view wide);

// The system's description of a Win32 error code, as UTF-8.
std::string windows_error_text(unsigned long code);

}  // namespace kotrel::platform
