#include "settings/settings.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "engine/file_io.hpp"
#include "engine/target_languages.hpp"
#include "engine/unicode_text.hpp"
#include "settings/json_compat.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace kotrel {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

constexpr const char* FOLDER_NAME = "KotrelSRTTranslator";
constexpr const char* FILE_NAME = "config.json";

// A settings file is a few hundred bytes; anything far larger is not ours and is not read whole.
constexpr std::uintmax_t MAX_FILE_SIZE = 1024 * 1024;
// Nesting deeper than this makes the file invalid. A settings file needs two levels; the parser
// does not recurse, but copying, comparing or printing a loaded map does, once per level.
constexpr int MAX_NESTING = 512;

constexpr std::array<std::string_view, 3> LANGUAGE_NAMES = {"English", "VietNam", "China"};

bool ends_with_separator(const std::string& path) {
  if (path.empty()) return false;
  const char last = path.back();
#ifdef _WIN32
  return last == '\\' || last == '/';
#else
  return last == PATH_SEPARATOR;
#endif
}

std::string join_path(const std::string& left, const std::string& right) {
  if (left.empty()) return right;
  if (ends_with_separator(left)) return left + right;
  return left + PATH_SEPARATOR + right;
}

// Paths are UTF-8 texts; std::filesystem needs to be told so on platforms with another
// narrow encoding.
fs::path to_fs_path(const std::string& path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

// The environment variable as UTF-8, or nullopt when it is not set at all.
std::optional<std::string> environment_variable(const char* name) {
#ifdef _WIN32
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide_name.c_str());
  if (!value) return std::nullopt;
  const std::u8string utf8 = fs::path(value).u8string();
  return std::string(utf8.begin(), utf8.end());
#else
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
#endif
}

// The user's home folder. Without any, the empty text: the settings then live in the working
// folder, as they do when LOCALAPPDATA is set but empty.
std::string user_home_directory() {
#ifdef _WIN32
  if (auto profile = environment_variable("USERPROFILE"); profile && !profile->empty()) {
    return *profile;
  }
  const auto drive = environment_variable("HOMEDRIVE");
  const auto path = environment_variable("HOMEPATH");
  if (drive && path) return *drive + *path;
  return {};
#else
  if (auto home = environment_variable("HOME"); home && !home->empty()) return *home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
#endif
}

// The whole file, or nullopt when it is not a regular file, too large or cannot be read.
std::optional<std::string> read_settings_file(const std::string& path) {
  std::error_code ec;
  const fs::path file = to_fs_path(path);
  if (!fs::is_regular_file(file, ec) || ec) return std::nullopt;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > MAX_FILE_SIZE) return std::nullopt;

  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content;
  // Bounded read: the file may have grown since its size was taken.
  content.resize(static_cast<std::size_t>(MAX_FILE_SIZE) + 1);
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (in.bad()) return std::nullopt;
  const auto count = static_cast<std::size_t>(in.gcount());
  if (count > MAX_FILE_SIZE) return std::nullopt;
  content.resize(count);
  return content;
}

const nlohmann::json* member(const SettingsMap& cfg, const char* key) {
  if (!cfg.is_object()) return nullptr;
  const auto it = cfg.find(key);
  if (it == cfg.end() || it->is_null()) return nullptr;
  return &*it;
}

bool option_value(const SettingsMap& cfg, const char* key) {
  const nlohmann::json* value = member(cfg, key);
  return value && value->is_boolean() && value->get<bool>();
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
#ifdef _WIN32
  return _waccess(to_fs_path(path).c_str(), 2) == 0;
#else
  return access(path.c_str(), W_OK) == 0;
#endif
}

}  // namespace

std::string settings_folder_for(const char* local_app_data, const std::string& home) {
  return join_path(local_app_data ? std::string(local_app_data) : home, FOLDER_NAME);
}

const std::string& CONFIG_DIR() {
  static const std::string dir = [] {
    const auto local_app_data = environment_variable("LOCALAPPDATA");
    return local_app_data ? settings_folder_for(local_app_data->c_str(), {})
                          : settings_folder_for(nullptr, user_home_directory());
  }();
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
    if (!is_valid_utf8(*content)) return default_config();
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

Settings initial_choices(const SettingsMap& cfg, const TargetCatalogue& catalogue) {
  Settings choices;

  if (const nlohmann::json* language = member(cfg, "language"); language && language->is_string()) {
    const auto& name = language->get_ref<const std::string&>();
    if (std::find(LANGUAGE_NAMES.begin(), LANGUAGE_NAMES.end(), name) != LANGUAGE_NAMES.end()) {
      choices.language = name;
    }
  }

  // A saved value that is not text is no label; the empty text is never taken as one, and it
  // is what an empty catalogue keeps.
  std::string saved_label;
  if (const nlohmann::json* target = member(cfg, "target_lang"); target && target->is_string()) {
    saved_label = target->get<std::string>();
  }
  choices.target_lang = default_target_label(catalogue, saved_label);

  choices.opt_num4 = option_value(cfg, "opt_num4");
  choices.opt_num3 = option_value(cfg, "opt_num3");
  choices.opt_num2 = option_value(cfg, "opt_num2");
  choices.opt_clean = option_value(cfg, "opt_clean");
  return choices;
}

std::string format_config(const Settings& cfg) {
  nlohmann::ordered_json file = nlohmann::ordered_json::object();
  file["language"] = cfg.language;
  file["target_lang"] = cfg.target_lang;
  file["opt_num4"] = cfg.opt_num4;
  file["opt_num3"] = cfg.opt_num3;
  file["opt_num2"] = cfg.opt_num2;
  file["opt_clean"] = cfg.opt_clean;
  // Two-space indent and "key": value, non-ASCII as UTF-8, escapes only where JSON needs them.
  // A text that is not valid UTF-8 gets U+FFFD for its bad bytes, so the file stays readable.
  std::string text =
      file.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::ordered_json::error_handler_t::replace);
  // Line breaks appear only in the layout: inside texts they are escaped.
  to_platform_line_ends(text);
  return text;
}

void save_config(const Settings& cfg, const std::string& path) {
  try {
    create_parent_folders(path);
    if (!may_replace(path)) return;
    write_file_atomically(path, format_config(cfg));
  } catch (...) {
    // Saving is best effort: closing the window must never fail because of it.
  }
}

void save_config(const Settings& cfg) {
  save_config(cfg, CONFIG_FILE());
}

}  // namespace kotrel
