// The line separator of text files on this system, and turning LF into it.
#pragma once

#include <string>

namespace kotrel::platform {

#ifdef _WIN32
inline constexpr const char* LINE_SEPARATOR = "\r\n";
#else
inline constexpr const char* LINE_SEPARATOR = "\n";
#endif

// Turns every LF into LINE_SEPARATOR, in place (nothing to do where the separator is LF).
void to_platform_line_ends(std::string& text);

}  // namespace kotrel::platform
