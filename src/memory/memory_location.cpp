/*
 * Turns environment values into the store's file path, or into a disabled location. The off switch
 * is read first, then the explicit folder, then the program's cache folder.
 */
#include "memory/memory_location.hpp"

#include "engine/text/unicode_text.hpp"
#include "platform/cache_folder.hpp"
#include "platform/environment.hpp"
#include "platform/paths.hpp"

namespace kotrel::memory {

namespace fs = std::filesystem;

namespace {

// A variable set to nothing counts as unset, so the default folder applies.
std::optional<std::string> non_empty(const EnvironmentLookup& lookup, const char* name) {
  std::optional<std::string> value = lookup(name);
  if (value && value->empty()) value.reset();
  return value;
}

// Any other value, even an empty one, leaves the memory on.
bool turned_off(const std::string& raw) {
  const std::string value = ascii_lower(trim_ascii_spaces(raw));
  return value == "off" || value == "0" || value == "no" || value == "false";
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
    folder = platform::to_fs_path(*dir);
  else
    folder = platform::to_fs_path(platform::program_cache_folder(lookup));
  // Without this check the path would be the bare file name, relative to the working directory.
  if (folder.empty()) {
    location.enabled = false;
    return location;
  }
  location.file = folder / STORE_FILE_NAME;
  return location;
}

MemoryLocation memory_location_from_environment() {
  return memory_location(platform::environment_variable);
}

}  // namespace kotrel::memory
