// Where the translation memory is kept, and whether it is used at all, as the environment says.
// The one place that reads the environment and the platform's cache folder for it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/cache_folder.hpp"

namespace kotrel::memory {

inline constexpr const char* CACHE_ENV = "KOTREL_CACHE";
inline constexpr const char* CACHE_DIR_ENV = "KOTREL_CACHE_DIR";
inline constexpr const char* STORE_FILE_NAME = "translations.sqlite3";

struct MemoryLocation {
  bool enabled = true;
  std::filesystem::path file;
};

// A variable's value, or nullopt when it is not set.
using EnvironmentLookup = platform::EnvironmentLookup;

// KOTREL_CACHE=off (or 0, no, false; any letter case) turns the memory off. Otherwise the file
// is translations.sqlite3 in KOTREL_CACHE_DIR when that is set and not empty, else in the
// platform's cache folder: $XDG_CACHE_HOME/kotrel-srt-translator (an absolute XDG_CACHE_HOME
// only; default ~/.cache), or %LOCALAPPDATA%\KotrelSRTTranslator on Windows. Without any of
// these the memory is off.
MemoryLocation memory_location(const EnvironmentLookup& lookup);

// The same from the process's environment.
MemoryLocation memory_location_from_environment();

}  // namespace kotrel::memory
