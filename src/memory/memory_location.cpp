#include "memory/memory_location.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/unicode_text.hpp"

namespace kotrel::memory {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> non_empty(const EnvironmentLookup& lookup, const char* name) {
  std::optional<std::string> value = lookup(name);
  if (value && value->empty()) value.reset();
  return value;
}

bool turned_off(const std::string& raw) {
  std::string value(trim_ascii_spaces(raw));
  std::transform(value.begin(), value.end(), value.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return value == "off" || value == "0" || value == "no" || value == "false";
}

// The platform's folder for this program's cache; empty when the environment names none.
fs::path platform_cache_folder(const EnvironmentLookup& lookup) {
#ifdef _WIN32
  if (auto local = non_empty(lookup, "LOCALAPPDATA"))
    return fs::path(*local) / "KotrelSRTTranslator";
  return {};
#else
  // The XDG rules ignore a relative XDG_CACHE_HOME.
  if (auto xdg = non_empty(lookup, "XDG_CACHE_HOME"); xdg && fs::path(*xdg).is_absolute())
    return fs::path(*xdg) / "kotrel-srt-translator";
  if (auto home = non_empty(lookup, "HOME"))
    return fs::path(*home) / ".cache" / "kotrel-srt-translator";
  return {};
#endif
}

}  // namespace

MemoryLocation memory_location(const EnvironmentLookup& lookup) {
  MemoryLocation location;
  if (auto switch_value = lookup(CACHE_ENV); switch_value && turned_off(*switch_value)) {
    location.enabled = false;
    return location;
  }
  fs::path folder;
  if (auto dir = non_empty(lookup, CACHE_DIR_ENV))
    folder = *dir;
  else
    folder = platform_cache_folder(lookup);
  if (folder.empty()) {
    location.enabled = false;
    return location;
  }
  location.file = folder / STORE_FILE_NAME;
  return location;
}

MemoryLocation memory_location_from_environment() {
  return memory_location([](const char* name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
  });
}

}  // namespace kotrel::memory
