/*
 * Follows the settings from file to window and back: load_config reads a file into a SettingsMap,
 * initial_choices turns that map and a catalogue into Settings, format_config renders Settings as
 * text, and save_config puts that text into a file. Unusable input is expected to end in defaults,
 * and a save that cannot be done in an unchanged folder, not in errors. Files live in a TempDir
 * made for the test or the single case, so cases do not affect one another. The folder's path is
 * tested apart from this, from given values instead of the real environment.
 */
#include "settings/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_io.hpp"
#include "engine/target_languages.hpp"
#include "engine/unicode_text.hpp"
#include "support/temp_dir.hpp"

namespace kotrel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

#ifdef _WIN32
// Expected paths are spelled with this, so it has to agree with the separator that
// settings_folder_for puts in on the same platform.
const std::string SEP = "\\";
#else
const std::string SEP = "/";
#endif

// "Vietnamese (vi)" has to stay in this list: it is the target that FIRST_RUN and the fallback
// cases expect.
TargetCatalogue sample_catalogue() {
  return TargetCatalogue(
      {{"English (en)", "en", "en"}, {"French (fr)", "fr", "fr"}, {"Vietnamese (vi)", "vi", "vi"}});
}

// The expected text with LF turned into the platform's line separator.
std::string with_platform_lines(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Expected texts must therefore be written with LF alone; a CR already in front of it would be
    // kept and doubled where the separator is CR LF.
    if (c == '\n') {
      out += LINE_SEPARATOR;
    } else {
      out += c;
    }
  }
  return out;
}

// The four flags are passed on by position, as opt_num4, opt_num3, opt_num2 and opt_clean. Two
// swapped arguments still compile, and would only show as a wrong expectation.
Settings make(std::string language, std::string target, bool n4, bool n3, bool n2, bool clean) {
  return Settings{std::move(language), std::move(target), n4, n3, n2, clean};
}

// The result for a missing file and equally for a refused one, so the tests below cannot tell
// these two apart by the choices alone.
const Settings FIRST_RUN = make("English", "Vietnamese (vi)", false, false, false, false);

struct FileCase {
  const char* name;
  // An empty text is not the same as nullopt: it stands for a file that exists with zero bytes.
  std::optional<std::string> content;  // nullopt: no file at all
  Settings expected;
};

// Builds "deep" as arrays within arrays, all closed again, so the text is valid JSON at any depth
// and can be refused for its nesting alone. The enclosing object adds one level to the count.
std::string nested(int depth) {
  return "{\"language\": \"China\", \"deep\": " + std::string(depth, '[') +
         std::string(depth, ']') + "}";
}

// Each case runs through load_config and initial_choices together. Many refused files contain
// "China", so a file that was used in part would show up as a wrong language.
TEST(InitialChoices, FromSettingsFiles) {
  const std::vector<FileCase> cases = {
      {"missing file", std::nullopt, FIRST_RUN},
      {"complete file",
       R"j({"language": "China", "target_lang": "French (fr)", "opt_num4": true,
           "opt_num3": false, "opt_num2": true, "opt_clean": true})j",
       make("China", "French (fr)", true, false, true, true)},
      {"any layout and key order", "{\"opt_clean\":true,\"language\":\"VietNam\"}",
       make("VietNam", "Vietnamese (vi)", false, false, false, true)},
      {"empty file", "", FIRST_RUN},
      {"invalid JSON", R"({"language": "China",)", FIRST_RUN},
      {"trailing garbage", R"({"language": "China"} x)", FIRST_RUN},
      {"trailing garbage after a NUL byte", std::string(R"({"language": "China"})") + '\0' + "x",
       FIRST_RUN},
      {"array", R"([{"language": "China"}])", FIRST_RUN},
      {"text", R"("China")", FIRST_RUN},
      {"number", "42", FIRST_RUN},
      {"null", "null", FIRST_RUN},
      {"true", "true", FIRST_RUN},
      {"byte-order mark", "\xEF\xBB\xBF{\"language\": \"China\"}", FIRST_RUN},
      {"invalid UTF-8", "{\"language\": \"China\", \"target_lang\": \"Fr\xFF\"}", FIRST_RUN},
      // Valid JSON that the parser alone refuses costs nothing but the odd value itself.
      {"lone surrogate escape as the target", R"({"language": "China", "target_lang": "\ud800"})",
       make("China", "Vietnamese (vi)", false, false, false, false)},
      {"lone surrogate escapes elsewhere",
       R"({"x": "a\udc00", "\ud800": 1, "language": "VietNam", "opt_num3": true})",
       make("VietNam", "Vietnamese (vi)", false, true, false, false)},
      {"surrogate pair escape", R"({"language": "Chin\u0061", "x": "\ud83d\ude00"})",
       make("China", "Vietnamese (vi)", false, false, false, false)},
      {"numbers beyond the double range",
       R"({"big": [1e400, -1E+400, 1)" + std::string(400, '0') +
           R"(], "language": "China", "opt_num4": 1e999, "opt_clean": true})",
       make("China", "Vietnamese (vi)", false, false, false, true)},
      {"invalid for another reason next to a huge number", R"({"language": "China", "n": 01e400})",
       FIRST_RUN},
      {"unclosed text after a lone surrogate", R"({"language": "China", "x": "\ud800})", FIRST_RUN},
      {"duplicate key: last wins", R"({"language": "China", "language": "VietNam"})",
       make("VietNam", "Vietnamese (vi)", false, false, false, false)},
      {"language in another case", R"({"language": "vietnam"})", FIRST_RUN},
      {"language with a blank", R"({"language": "China "})", FIRST_RUN},
      {"language not text", R"({"language": ["China"]})", FIRST_RUN},
      {"bare service code as target", R"({"target_lang": "vi"})", FIRST_RUN},
      {"target not text", R"({"target_lang": 7})", FIRST_RUN},
      {"nulls take defaults", R"({"language": null, "target_lang": null, "opt_num4": null})",
       FIRST_RUN},
      {"options only for true",
       R"({"opt_num4": 1, "opt_num3": "true", "opt_num2": [true], "opt_clean": {"a": true}})",
       FIRST_RUN},
      {"nesting within limit kept", nested(511),
       make("China", "Vietnamese (vi)", false, false, false, false)},
      {"nesting one past the limit", nested(512), FIRST_RUN},
      {"deep nesting", nested(200000), FIRST_RUN},
      {"50 MB file",
       "{\"language\": \"China\", \"pad\": \"" + std::string(50 * 1024 * 1024, 'a') + "\"}",
       FIRST_RUN},
  };
  const TargetCatalogue catalogue = sample_catalogue();
  // By reference, because a copy of each case would duplicate the 50 MB text once more.
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("config.json");
    // Without content nothing is written, and load_config gets a path at which no file exists.
    if (c.content) dir.write("config.json", *c.content);
    // A mismatch may come from either call: load_config decides whether the file counts,
    // initial_choices whether each value does.
    EXPECT_EQ(initial_choices(load_config(path), catalogue), c.expected);
  }
}

// The unknown key "extra" and its nested array must survive, and no default may be added for the
// keys that are missing.
TEST(LoadConfig, KeepsTheObjectAsItIs) {
  TempDir dir;
  const std::string path =
      dir.write("config.json", R"({"opt_num2": true, "extra": {"x": [1, 2]}})");
  const SettingsMap loaded = load_config(path);
  EXPECT_EQ(loaded, SettingsMap::parse(R"({"opt_num2": true, "extra": {"x": [1, 2]}})"));
}

TEST(LoadConfig, FolderAtThePathGivesDefaults) {
  TempDir dir;
  // Opening a folder as a file fails or yields nothing to read, depending on the platform; both
  // must end in the defaults.
  fs::create_directory(dir.file("config.json"));
  EXPECT_EQ(load_config(dir.file("config.json")), default_config());
}

// An empty catalogue is not a reason to lose the user's target: a label that cannot be checked is
// kept as saved.
TEST(InitialChoices, EmptyCatalogueKeepsTheSavedLabel) {
  const TargetCatalogue empty;
  const auto saved = [&](const char* json) {
    return initial_choices(SettingsMap::parse(json), empty).target_lang;
  };
  EXPECT_EQ(saved(R"j({"target_lang": "French (fr)"})j"), "French (fr)");
  // Without a catalogue there is no default label to fall back on, so a value of the wrong type
  // becomes an empty text.
  EXPECT_EQ(saved(R"j({"target_lang": false})j"), "");
  EXPECT_EQ(saved("{}"), "");
}

// Pins key order, the two-space indent, the escapes and the missing line end after the last brace,
// any of which could change without a reader of the JSON noticing.
TEST(FormatConfig, ExactBytes) {
  struct Case {
    const char* name;
    Settings settings;
    std::string expected;  // with LF for the platform's line separator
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
      {"options on, empty target", make("China", "", true, false, true, true),
       "{\n"
       "  \"language\": \"China\",\n"
       "  \"target_lang\": \"\",\n"
       "  \"opt_num4\": true,\n"
       "  \"opt_num3\": false,\n"
       "  \"opt_num2\": true,\n"
       "  \"opt_clean\": true\n"
       "}"},
      {"escapes: quote, backslash and control characters only",
       make("a\"b\\c", std::string("/d\x7f|\b\t\n\f\r|") + std::string(1, '\0') + "\x01\x1b\x1f",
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
       make("VietNam", "Ti\u1EBFng Vi\u1EC7t \u4E2D\u6587 \U0001F310", false, false, false, true),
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
       make("English", "Fr\xFF\xC3", false, false, false, false),
       "{\n"
       "  \"language\": \"English\",\n"
       "  \"target_lang\": \"Fr\xEF\xBF\xBD\xEF\xBF\xBD\",\n"
       "  \"opt_num4\": false,\n"
       "  \"opt_num3\": false,\n"
       "  \"opt_num2\": false,\n"
       "  \"opt_clean\": false\n"
       "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = format_config(c.settings);
    EXPECT_EQ(text, with_platform_lines(c.expected));
    // What is written reads back as the same values.
    if (!is_valid_utf8(c.settings.target_lang)) continue;
    // Reached only with a target in valid UTF-8. "Fr\xFF\xC3" was written with two U+FFFD in place
    // of its last bytes, so it could not equal the original again.
    TempDir dir;
    const Settings& s = c.settings;
    // Compares with a map built by hand from the same settings, so a missing key, an extra one or
    // a changed type would fail here.
    EXPECT_EQ(load_config(dir.write("config.json", text)),
              SettingsMap({{"language", s.language},
                           {"target_lang", s.target_lang},
                           {"opt_num4", s.opt_num4},
                           {"opt_num3", s.opt_num3},
                           {"opt_num2", s.opt_num2},
                           {"opt_clean", s.opt_clean}}));
  }
}

// Shows that a save normalises the file: known values are kept, missing ones are written with
// their defaults, and a key that Settings has no field for is gone.
TEST(SaveConfig, PartialFileComesBackWithAllSixKeysInOrder) {
  TempDir dir;
  const std::string path =
      dir.write("config.json", R"({"unused": "x", "opt_num2": true, "language": "China"})");
  const Settings choices = initial_choices(load_config(path), sample_catalogue());
  save_config(choices, path);
  // The expected bytes come from format_config itself, so this checks that save_config writes them
  // unchanged, and leaves the layout to ExactBytes.
  EXPECT_EQ(dir.read(path),
            format_config(make("China", "Vietnamese (vi)", false, false, true, false)));
}

TEST(SaveConfig, CreatesMissingFolders) {
  TempDir dir;
  // None of the folders below the TempDir exists yet, so more than one level has to be created.
  const std::string path = dir.file("a/b/KotrelSRTTranslator/config.json");
  save_config(FIRST_RUN, path);
  EXPECT_EQ(dir.read(path), format_config(FIRST_RUN));
  // A missing file would give FIRST_RUN as well, so this line proves the reading back only
  // together with the byte comparison before it.
  EXPECT_EQ(initial_choices(load_config(path), sample_catalogue()), FIRST_RUN);
}

// Works under root too: the owner-write bit decides, not only what access() says.
TEST(SaveConfig, LeavesReadOnlyFileAlone) {
  TempDir dir;
  const std::string path = dir.write("config.json", "{\"language\": \"China\"}");
  // Takes the write bit from the owner, the group and the others at once.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  save_config(FIRST_RUN, path);
  EXPECT_EQ(dir.read(path), "{\"language\": \"China\"}");
  // Checked apart from the content, since a save could leave the text alone and still make the
  // file writable.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
  // Counts the entries of the folder, so that a leftover from an abandoned save would be noticed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Neither the folder nor its surroundings may change: it stays a folder, stays empty and stays the
// only entry.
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
  // "blocker" is a file, so nothing can be created beneath it and the save has no place to write
  // to.
  dir.write("blocker", "a file where a folder should be");
  EXPECT_NO_THROW(save_config(FIRST_RUN, dir.file("blocker/config.json")));
  // The file in the way must not be removed to make room for the folder.
  EXPECT_EQ(dir.read("blocker"), "a file where a folder should be");
}

TEST(SettingsFolder, BaseAndJoin) {
  struct Case {
    std::optional<std::string> local_app_data;  // nullopt: unset
    std::string home;
    std::string expected;
  };
  // For example, "base" and "base" + SEP both give one separator before the folder name, and SEP
  // alone as home gives SEP + "KotrelSRTTranslator" rather than two separators. An empty base adds
  // none, since a leading separator would turn the relative path into one from the root.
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
    // The null pointer stands for an unset variable. Otherwise the pointer refers to the text held
    // by the case, which outlives the call.
    EXPECT_EQ(settings_folder_for(c.local_app_data ? c.local_app_data->c_str() : nullptr, c.home),
              c.expected);
  }
  // Holds for whatever folder the environment yields, as both sides start from the same one.
  EXPECT_EQ(CONFIG_FILE(), CONFIG_DIR() + SEP + "config.json");
}

}  // namespace
}  // namespace kotrel
