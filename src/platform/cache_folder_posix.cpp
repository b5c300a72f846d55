/*
 * Builds the cache path from what the caller's lookup returns, trying XDG_CACHE_HOME first and
 * then HOME.
 */
#include "platform/cache_folder.hpp"
#include "platform/paths.hpp"

namespace kotrel::platform {

std::string program_cache_folder(const EnvironmentLookup& lookup) {
  const auto non_empty = [&](const char* name) {
    std::optional<std::string> value = lookup(name);
    // Empty counts as unset, so front() below has a character to read and an empty HOME yields "".
    if (value && value->empty()) value.reset();
    return value;
  };
  // The XDG rules ignore a relative XDG_CACHE_HOME.
  if (auto xdg = non_empty("XDG_CACHE_HOME"); xdg && xdg->front() == '/') {
    return join_path(*xdg, "kotrel-srt-translator");
  }
  if (auto home = non_empty("HOME"))
    return join_path(join_path(*home, ".cache"), "kotrel-srt-translator");
  return {};
}

}  // namespace kotrel::platform
