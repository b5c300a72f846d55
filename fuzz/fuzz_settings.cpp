// The settings loader on any file content: it never throws and always gives an object, and the
// first choices drawn from it are always usable. The rewrite before parsing leaves every text
// the parser already reads whole as it is, and has nothing left to rewrite in its own output.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/translation/target_languages.hpp"
#include "settings/json_compat.hpp"
#include "settings/settings.hpp"

using namespace kotrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    auto base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
    return (base / ("kotrel-fuzz-settings-" + std::to_string(::getpid()) + ".json")).string();
  }();
  { std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), size); }

  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string parsable = make_parsable(text);
  // The parser stops at a NUL byte, and the loader refuses any text that holds one.
  const bool has_nul = text.find('\0') != std::string::npos;
  if (!has_nul && nlohmann::json::accept(text) && parsable != text) std::abort();
  if (make_parsable(parsable) != parsable) std::abort();

  static const TargetCatalogue catalogue = fallback_target_languages();
  SettingsMap cfg = load_config(path);
  if (!cfg.is_object()) std::abort();
  Settings s = initial_choices(cfg, catalogue);
  if (s.language != "English" && s.language != "VietNam" && s.language != "China") std::abort();
  if (!catalogue.find(s.target_lang)) std::abort();
  return 0;
}
