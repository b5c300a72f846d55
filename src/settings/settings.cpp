#include "settings/settings.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/line_ends.hpp"
#include "platform/paths.hpp"
#include "settings/json_compat.hpp"

namespace kotrel {

namespace {

namespace fs = std::filesystem;

using platform::join_path;
using platform::to_fs_path;

constexpr const char* FOLDER_NAME = "KotrelSRTTranslator";
constexpr const char* FILE_NAME = "config.json";

// A settings file is a few hundred bytes; anything far larger is not ours and is not read whole.
constexpr std::uintmax_t MAX_FILE_SIZE = 1024 * 1024;
// Nesting deeper than this makes the file invalid. A settings file needs two levels; the parser
// does not recurse, but copying, comparing or printing a loaded map does, once per level.
constexpr int MAX_NESTING = 512;

// The whole file, or nullopt when it is not a regular file, too large or cannot be read.
std::optional<std::string> read_settings_file(const std::string& path) {
  std::error_code ec;
  const fs::path file = to_fs_path(path);
  if (!fs::is_regular_file(file, ec) || ec) return std::nullopt;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > MAX_FILE_SIZE) return std::nullopt;
  try {
    std::string content = platform::read_file(path);
    // The file may have grown since its size was taken.
    if (content.size() > MAX_FILE_SIZE) return std::nullopt;
    return content;
  } catch (const platform::FileError&) {
    return std::nullopt;
  }
}

// Thrown out of the parser when the text nests too deeply.
struct TooDeep {};

// Parses the whole file text; a failure gives a discarded value. Numbers beyond the range of a
// double and lone surrogate escapes are made readable first (json_compat), so one odd value
// cannot cost the user the saved choices around it.
SettingsMap parse_settings(std::string_view text) {
  const auto limit_nesting = [](int depth, SettingsMap::parse_event_t event, SettingsMap&) {
    const bool opens = event == SettingsMap::parse_event_t::object_start ||
                       event == SettingsMap::parse_event_t::array_start;
    // `depth` counts the containers around the one that opens.
    if (opens && depth >= MAX_NESTING) throw TooDeep{};
    return true;
  };
  return SettingsMap::parse(make_parsable(text), limit_nesting, /*allow_exceptions=*/false);
}

// Leaves alone what must not be replaced: a folder or other non-file at the path, or a file the
// user has made read-only. The permission bits are checked as well as access(), because a
// privileged user may write anywhere and the atomic rename would replace a read-only file.
bool may_replace(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(to_fs_path(path), ec);
  if (status.type() == fs::file_type::not_found) return true;
  if (ec || status.type() != fs::file_type::regular) return false;
  if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) return false;
  return platform::is_writable(path);
}

}  // namespace

std::string settings_folder_for(const char* local_app_data, const std::string& home) {
  return join_path(local_app_data ? std::string(local_app_data) : home, FOLDER_NAME);
}

std::string settings_folder_from_environment() {
  const auto local_app_data = platform::environment_variable("LOCALAPPDATA");
  return local_app_data ? settings_folder_for(local_app_data->c_str(), {})
                        : settings_folder_for(nullptr, platform::user_home_directory());
}

const std::string& CONFIG_DIR() {
  static const std::string dir = settings_folder_from_environment();
  return dir;
}

const std::string& CONFIG_FILE() {
  static const std::string file = join_path(CONFIG_DIR(), FILE_NAME);
  return file;
}

SettingsMap default_config() {
  return SettingsMap{{"language", "English"}, {"target_lang", ""}, {"opt_num4", false},
                     {"opt_num3", false},     {"opt_num2", false}, {"opt_clean", false}};
}

SettingsMap load_config(const std::string& path) {
  try {
    const std::optional<std::string> content = read_settings_file(path);
    if (!content) return default_config();
    // The parser would skip a byte-order mark silently; the file must not have one.
    if (content->starts_with("\xEF\xBB\xBF")) return default_config();
    // Ill-formed UTF-8 needs no check of its own: the parser refuses it inside texts (overlong
    // forms, surrogates and values above U+10FFFF too) and any byte above 0x7F outside them.
    // The parser takes a NUL byte for the end of the text and would ignore what follows; JSON
    // never holds one (inside texts it must be escaped).
    if (content->find('\0') != std::string::npos) return default_config();
    SettingsMap parsed = parse_settings(*content);
    if (!parsed.is_object()) return default_config();  // also the "discarded" parse failure
    return parsed;
  } catch (...) {
    return default_config();
  }
}

SettingsMap load_config() {
  return load_config(CONFIG_FILE());
}

std::string format_config(const Settings& cfg) {
  nlohmann::ordered_json file = nlohmann::ordered_json::object();
  file["language"] = cfg.language;
  file["target_lang"] = cfg.target_lang;
  file["opt_num4"] = cfg.opt_num4;
  file["opt_num3"] = cfg.opt_num3;
  file["opt_num2"] = cfg.opt_num2;
  file["opt_clean"] = cfg.opt_clean;
  const Settings defaults;
  if (cfg.opt_keep_lines != defaults.opt_keep_lines) file["opt_keep_lines"] = cfg.opt_keep_lines;
  if (cfg.opt_bilingual != defaults.opt_bilingual) file["opt_bilingual"] = cfg.opt_bilingual;
  if (cfg.opt_sentences != defaults.opt_sentences) file["opt_sentences"] = cfg.opt_sentences;
  if (cfg.source_lang != defaults.source_lang) file["source_lang"] = cfg.source_lang;
  if (cfg.name_style != defaults.name_style) file["name_style"] = cfg.name_style;
  // Two-space indent and "key": value, non-ASCII as UTF-8, escapes only where JSON needs them.
  // A text that is not valid UTF-8 gets U+FFFD for its bad bytes, so the file stays readable.
  std::string text =
      file.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::ordered_json::error_handler_t::replace);
  // Line breaks appear only in the layout: inside texts they are escaped.
  platform::to_platform_line_ends(text);
  return text;
}

void save_config(const Settings& cfg, const std::string& path) {
  try {
    platform::create_parent_folders(path);
    if (!may_replace(path)) return;
    platform::replace_file(path, {format_config(cfg)});
  } catch (...) {
    // Saving is best effort: closing the window must never fail because of it.
  }
}

void save_config(const Settings& cfg) {
  save_config(cfg, CONFIG_FILE());
}

}  // namespace kotrel
