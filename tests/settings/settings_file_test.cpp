// The settings file itself: where it lives, reading it with its fallbacks, its exact bytes, and
// saving it without ever damaging what stood there. Needs no catalogue, so it runs under Wine too.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.hpp"
#include "platform/line_ends.hpp"
#include "platform/paths.hpp"
#include "settings/settings.hpp"
#include "support/scoped_variable.hpp"
#include "support/settings_values.hpp"
#include "support/temp_dir.hpp"

namespace kotrel {
namespace {

namespace fs = std::filesystem;
using test::FIRST_RUN;
using test::make_settings;
using test::TempDir;

// A string and not a char, because a char added to a literal such as "base" would move the pointer
// instead of joining texts.
const std::string SEP(1, platform::PATH_SEPARATOR);

// The expected text with LF turned into the platform's line separator.
std::string with_platform_lines(const std::string& text) {
  // Grows as it goes, since the platform's separator may be longer than the single LF it replaces.
  std::string out;
  for (const char c : text) {
    // Only a real LF byte matches. An escaped line end inside a JSON text is a backslash followed
    // by an n, and passes through unchanged.
    if (c == '\n') {
      out += platform::LINE_SEPARATOR;
    } else {
      out += c;
    }
  }
  return out;
}

// load_config neither adds defaults for missing keys nor drops unknown ones; picking and checking
// values is left to initial_choices.
TEST(LoadConfig, KeepsTheObjectAsItIs) {
  TempDir dir;
  const std::string path =
      dir.write("config.json", R"({"opt_num2": true, "extra": {"x": [1, 2]}})");
  const SettingsMap loaded = load_config(path);
  EXPECT_EQ(loaded, SettingsMap::parse(R"({"opt_num2": true, "extra": {"x": [1, 2]}})"));
}

// The path exists but cannot be read as a file, which must lead to the same defaults as unusable
// content and not to an exception.
TEST(LoadConfig, FolderAtThePathGivesDefaults) {
  TempDir dir;
  fs::create_directory(dir.file("config.json"));
  EXPECT_EQ(load_config(dir.file("config.json")), default_config());
}

// The parser itself refuses every ill-formed UTF-8 sequence, in a text or outside one.
TEST(LoadConfig, IllFormedUtf8GivesDefaults) {
  // In order: a byte that UTF-8 never uses, a continuation byte without a start, an overlong NUL,
  // sequences cut off after one of two and two of three bytes, the surrogate U+D800, U+110000 just
  // past the last code point, and a five-byte form.
  const std::vector<std::string> bad = {
      "\xFF",     "\x80",         "\xC0\x80",         "\xC3",
      "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80"};
  for (const std::string& bytes : bad) {
    TempDir dir;
    // The closing quote follows the bad bytes directly, so a cut-off sequence like \xC3 meets a
    // character where its continuation byte should be.
    const std::string in_text = R"({"language": "China", "target_lang": "Fr)" + bytes + "\"}";
    // Here the object is already complete, and the bad bytes after it must still cause the whole
    // file to be refused, "China" included.
    const std::string outside = R"({"language": "China"})" + bytes;
    EXPECT_EQ(load_config(dir.write("in_text.json", in_text)), default_config()) << in_text;
    EXPECT_EQ(load_config(dir.write("outside.json", outside)), default_config()) << outside;
  }
}

TEST(FormatConfig, ExactBytes) {
  struct Case {
    const char* name;
    Settings settings;
    std::string expected;    // with LF for the platform's line separator
    // Defaults to true, so only the case with replaced bytes has to name it.
    bool reads_back = true;  // false where bytes that are not UTF-8 were replaced
  };
  const std::vector<Case> cases = {
      {"first run", FIRST_RUN,
       "{\n"
       "  \"language\": \"English\",\n"
       "  \"target_lang\": \"Vietnamese (vi)\",\n"
       "  \"opt_num4\": false,\n"
       "  \"opt_num3\": false,\n"
       "  \"opt_num2\": false,\n"
       "  \"opt_clean\": false\n"
       "}"},
      {"options on, empty target", make_settings("China", "", true, false, true, true),
       "{\n"
       "  \"language\": \"China\",\n"
       "  \"target_lang\": \"\",\n"
       "  \"opt_num4\": true,\n"
       "  \"opt_num3\": false,\n"
       "  \"opt_num2\": true,\n"
       "  \"opt_clean\": true\n"
       "}"},
      {"escapes: quote, backslash and control characters only",
       make_settings("a\"b\\c",
                     std::string("/d\x7f|\b\t\n\f\r|") + std::string(1, '\0') + "\x01\x1b\x1f",
                     false, true, false, false),
       "{\n"
       "  \"language\": \"a\\\"b\\\\c\",\n"
       "  \"target_lang\": \"/d\x7f|\\b\\t\\n\\f\\r|\\u0000\\u0001\\u001b\\u001f\",\n"
       "  \"opt_num4\": false,\n"
       "  \"opt_num3\": true,\n"
       "  \"opt_num2\": false,\n"
       "  \"opt_clean\": false\n"
       "}"},
      {"non-ASCII as UTF-8",
       make_settings("VietNam", "Ti\u1EBFng Vi\u1EC7t \u4E2D\u6587 \U0001F310", false, false, false,
                     true),
       "{\n"
       "  \"language\": \"VietNam\",\n"
       "  \"target_lang\": \"Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t \xE4\xB8\xAD\xE6\x96\x87 "
       "\xF0\x9F\x8C\x90\",\n"
       "  \"opt_num4\": false,\n"
       "  \"opt_num3\": false,\n"
       "  \"opt_num2\": false,\n"
       "  \"opt_clean\": true\n"
       "}"},
      {"bytes that are not UTF-8 become U+FFFD",
       make_settings("English", "Fr\xFF\xC3", false, false, false, false),
       "{\n"
       "  \"language\": \"English\",\n"
       "  \"target_lang\": \"Fr\xEF\xBF\xBD\xEF\xBF\xBD\",\n"
       "  \"opt_num4\": false,\n"
       "  \"opt_num3\": false,\n"
       "  \"opt_num2\": false,\n"
       "  \"opt_clean\": false\n"
       "}",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = format_config(c.settings);
    EXPECT_EQ(text, with_platform_lines(c.expected));
    // What is written reads back as the same values.
    if (!c.reads_back) continue;
    TempDir dir;
    const Settings& s = c.settings;
    // The map is compared without a catalogue, so even an empty target or one full of control
    // characters must come back exactly as it was set.
    EXPECT_EQ(load_config(dir.write("config.json", text)),
              SettingsMap({{"language", s.language},
                           {"target_lang", s.target_lang},
                           {"opt_num4", s.opt_num4},
                           {"opt_num3", s.opt_num3},
                           {"opt_num2", s.opt_num2},
                           {"opt_clean", s.opt_clean}}));
  }
}

TEST(SaveConfig, CreatesMissingFolders) {
  TempDir dir;
  // dir.file only names the path here; the three folders in it do not exist until save_config
  // makes them.
  const std::string path = dir.file("a/b/KotrelSRTTranslator/config.json");
  save_config(FIRST_RUN, path);
  EXPECT_EQ(dir.read(path), format_config(FIRST_RUN));
  // Reads the label straight from the map, which needs no catalogue.
  EXPECT_EQ(load_config(path)["target_lang"], "Vietnamese (vi)");
}

// Works under root too: the owner-write bit decides, not only what access() says.
TEST(SaveConfig, LeavesReadOnlyFileAlone) {
  TempDir dir;
  const std::string path = dir.write("config.json", "{\"language\": \"China\"}");
  // Replaces all permission bits, so nobody, the owner included, keeps the right to write.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  save_config(FIRST_RUN, path);
  EXPECT_EQ(dir.read(path), "{\"language\": \"China\"}");
  // The save must not give the file its write bit back either.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
  // A single entry means that no second file was left beside the untouched one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The save has to give up without replacing the folder, writing into it or leaving anything next
// to it.
TEST(SaveConfig, LeavesFolderAtThePathAlone) {
  TempDir dir;
  const std::string path = dir.file("config.json");
  fs::create_directory(path);
  save_config(FIRST_RUN, path);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_TRUE(fs::is_empty(path));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SaveConfig, IgnoresAFolderThatCannotBeCreated) {
  TempDir dir;
  // A plain file takes the name that the path needs for a folder, so creating that folder must
  // fail.
  dir.write("blocker", "a file where a folder should be");
  // A failed save is silent: the caller gets no exception to handle.
  EXPECT_NO_THROW(save_config(FIRST_RUN, dir.file("blocker/config.json")));
  EXPECT_EQ(dir.read("blocker"), "a file where a folder should be");
}

// The first save creates the folders and the file; the second finds a file in place and must
// replace its content completely.
TEST(SaveConfig, NonAsciiFoldersAreCreatedAndAFileThereReplaced) {
  TempDir dir;
  const std::string path = dir.file("Người dùng/中文/KotrelSRTTranslator/config.json");
  save_config(FIRST_RUN, path);
  EXPECT_EQ(dir.read(path), format_config(FIRST_RUN));
  const Settings changed = make_settings("VietNam", "Tiếng Việt (vi)", true, false, false, true);
  save_config(changed, path);
  EXPECT_EQ(dir.read(path), format_config(changed));
  EXPECT_EQ(load_config(path)["target_lang"], "Tiếng Việt (vi)");
  // Goes through to_fs_path because on Windows an fs::path built from a std::string is read in the
  // ANSI code page, not as UTF-8.
  const fs::path folder = platform::to_fs_path(path).parent_path();
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(SettingsFolder, BaseAndJoin) {
  struct Case {
    // Unset and empty must stay distinct, as they lead to different folders: unset falls back to
    // home, empty does not.
    std::optional<std::string> local_app_data;  // nullopt: unset
    std::string home;
    std::string expected;
  };
  // A separator is added only where one is needed: "base" with or without one at its end gives the
  // same folder, the root as home gets no second one, and an empty base gets none at all.
  const std::vector<Case> cases = {
      {"base", "home", "base" + SEP + "KotrelSRTTranslator"},
      {"base" + SEP, "home", "base" + SEP + "KotrelSRTTranslator"},
      {"", "home", "KotrelSRTTranslator"},  // set but empty: relative to the working folder
      {std::nullopt, "home", "home" + SEP + "KotrelSRTTranslator"},
      {std::nullopt, SEP, SEP + "KotrelSRTTranslator"},
      {std::nullopt, "", "KotrelSRTTranslator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local_app_data.value_or("(unset)"));
    EXPECT_EQ(settings_folder_for(c.local_app_data ? c.local_app_data->c_str() : nullptr, c.home),
              c.expected);
  }
  // The two are compared only with each other, so the check does not depend on the environment it
  // runs in.
  EXPECT_EQ(CONFIG_FILE(), CONFIG_DIR() + SEP + "config.json");
}

// LOCALAPPDATA decides whenever it exists, even empty; without it the home folder does.
TEST(SettingsFolder, FromTheEnvironment) {
  // Where the separator is "/", these backslashes are ordinary characters and just the final join
  // uses SEP.
  const std::string base = "C:\\Users\\Trần Thị Hoa\\AppData\\Local 本地";
  {
    // The block ends this variable's life before the next one sets the same name.
    const test::ScopedVariable local("LOCALAPPDATA", base);
    EXPECT_EQ(settings_folder_from_environment(), base + SEP + "KotrelSRTTranslator");
  }
  {
    const test::ScopedVariable local("LOCALAPPDATA", "");
    EXPECT_EQ(settings_folder_from_environment(), "KotrelSRTTranslator");
  }
  const test::ScopedVariable local("LOCALAPPDATA", std::nullopt);
  const std::string home = platform::user_home_directory();
  // With an empty home the expected path would be the bare folder name, which would not show that
  // home was used at all.
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(settings_folder_from_environment(), platform::join_path(home, "KotrelSRTTranslator"));
}

}  // namespace
}  // namespace kotrel
