/*
 * Builds the cache path from LOCALAPPDATA as the caller's lookup gives it; unset or empty yields
 * "".
 */
#include "platform/cache_folder.hpp"
#include "platform/paths.hpp"

namespace kotrel::platform {

std::string program_cache_folder(const EnvironmentLookup& lookup) {
  const std::optional<std::string> local = lookup("LOCALAPPDATA");
  if (!local || local->empty()) return {};
  return join_path(*local, "KotrelSRTTranslator");
}

}  // namespace kotrel::platform
