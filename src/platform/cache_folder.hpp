// Where the system keeps a program's cache (data it can make again), as its environment says.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kotrel::platform {

// A variable's value, or nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The cache folder of this program, or "" when the environment names none (an empty variable is
// as good as none). POSIX: $XDG_CACHE_HOME/kotrel-srt-translator (an absolute XDG_CACHE_HOME
// only), else $HOME/.cache/kotrel-srt-translator. Windows: %LOCALAPPDATA%\KotrelSRTTranslator.
std::string program_cache_folder(const EnvironmentLookup& lookup);

}  // namespace kotrel::platform
