// The JSON settings file: where it lives, reading it with its fallbacks, turning it into the
// window's first choices, and writing it in its fixed layout.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kotrel {

class TargetCatalogue;

// The settings map as loaded: a JSON object (possibly with missing or extra keys).
using SettingsMap = nlohmann::json;

inline constexpr const char* NAME_STYLE_UNDERSCORE = "underscore";
inline constexpr const char* NAME_STYLE_MEDIA = "media";

// The choices that are saved, in their file order: six always, then the translation options,
// each only when it differs from its default, so that with all of them off the file is what it
// always was.
struct Settings {
  std::string language = "English";
  std::string target_lang;
  bool opt_num4 = false;
  bool opt_num3 = false;
  bool opt_num2 = false;
  bool opt_clean = false;
  bool opt_keep_lines = false;
  bool opt_bilingual = false;
  bool opt_sentences = false;
  // Label of the source language as the list shows it; empty: automatic detection.
  std::string source_lang;
  // The output-name suggestion: NAME_STYLE_UNDERSCORE (movie_vi.srt) or NAME_STYLE_MEDIA
  // (movie.vi.srt).
  std::string name_style = NAME_STYLE_UNDERSCORE;
  bool operator==(const Settings&) const = default;
};

// Settings folder for a given LOCALAPPDATA (nullptr when unset) and home directory.
std::string settings_folder_for(const char* local_app_data, const std::string& home);
// The folder for the environment as it is now: LOCALAPPDATA when set, else the home directory.
std::string settings_folder_from_environment();
// Folder and file of this run, worked out once at first use.
const std::string& CONFIG_DIR();
const std::string& CONFIG_FILE();

SettingsMap default_config();
// Never fails: a missing, unreadable or invalid file, or a non-object, gives default_config().
SettingsMap load_config(const std::string& path);
SettingsMap load_config();

// The first choices of the window from a loaded map; target_lang goes through the default
// target label rule of the catalogue.
Settings initial_choices(const SettingsMap& cfg, const TargetCatalogue& catalogue);

// The file content in the fixed layout (platform line ends, no final line break).
std::string format_config(const Settings& cfg);
// Never fails: every failure is ignored. A read-only file or a folder at the path is left alone.
void save_config(const Settings& cfg, const std::string& path);
void save_config(const Settings& cfg);

}  // namespace kotrel
