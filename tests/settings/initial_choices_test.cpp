// The window's first choices drawn from a settings file, and a saved file read back as choices.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/translation/target_languages.hpp"
#include "platform/line_ends.hpp"
#include "settings/settings.hpp"
#include "support/settings_values.hpp"
#include "support/temp_dir.hpp"

namespace kotrel {
namespace {

using test::FIRST_RUN;
using test::make_settings;
using test::TempDir;

// A settings file must hold the whole label, the first text of each entry, to pick a target:
// "French (fr)" matches, while the bare codes "vi" and "fr" in the cases below do not.
TargetCatalogue sample_catalogue() {
  return TargetCatalogue(
      {{"English (en)", "en", "en"}, {"French (fr)", "fr", "fr"}, {"Vietnamese (vi)", "vi", "vi"}});
}

struct FileCase {
  const char* name;
  std::optional<std::string> content;  // nullopt: no file at all
  // Compared as a whole, so a case also proves that the fields its file does not mention kept
  // their defaults.
  Settings expected;
};

// The brackets sit inside the object, which is a level of its own, so the text is depth + 1 levels
// deep: nested(511) reaches 512 and is kept, nested(512) reaches 513 and is refused.
std::string nested(int depth) {
  return "{\"language\": \"China\", \"deep\": " + std::string(depth, '[') +
         std::string(depth, ']') + "}";
}

TEST(InitialChoices, FromSettingsFiles) {
  const std::vector<FileCase> cases = {
      {"missing file", std::nullopt, FIRST_RUN},
      {"complete file",
       R"j({"language": "China", "target_lang": "French (fr)", "opt_num4": true,
           "opt_num3": false, "opt_num2": true, "opt_clean": true})j",
       make_settings("China", "French (fr)", true, false, true, true)},
      {"any layout and key order", "{\"opt_clean\":true,\"language\":\"VietNam\"}",
       make_settings("VietNam", "Vietnamese (vi)", false, false, false, true)},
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
       make_settings("China", "Vietnamese (vi)", false, false, false, false)},
      {"lone surrogate escapes elsewhere",
       R"({"x": "a\udc00", "\ud800": 1, "language": "VietNam", "opt_num3": true})",
       make_settings("VietNam", "Vietnamese (vi)", false, true, false, false)},
      {"surrogate pair escape", R"({"language": "Chin\u0061", "x": "\ud83d\ude00"})",
       make_settings("China", "Vietnamese (vi)", false, false, false, false)},
      {"numbers beyond the double range",
       R"({"big": [1e400, -1E+400, 1)" + std::string(400, '0') +
           R"(], "language": "China", "opt_num4": 1e999, "opt_clean": true})",
       make_settings("China", "Vietnamese (vi)", false, false, false, true)},
      {"invalid for another reason next to a huge number", R"({"language": "China", "n": 01e400})",
       FIRST_RUN},
      {"unclosed text after a lone surrogate", R"({"language": "China", "x": "\ud800})", FIRST_RUN},
      {"duplicate key: last wins", R"({"language": "China", "language": "VietNam"})",
       make_settings("VietNam", "Vietnamese (vi)", false, false, false, false)},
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
       make_settings("China", "Vietnamese (vi)", false, false, false, false)},
      {"nesting one past the limit", nested(512), FIRST_RUN},
      {"deep nesting", nested(200000), FIRST_RUN},
      {"50 MB file",
       "{\"language\": \"China\", \"pad\": \"" + std::string(50 * 1024 * 1024, 'a') + "\"}",
       FIRST_RUN},
  };
  // One catalogue serves all the cases, since none of them changes it.
  const TargetCatalogue catalogue = sample_catalogue();
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that no config.json of an earlier case can be read in its
    // place.
    TempDir dir;
    const std::string path = dir.file("config.json");
    // Only nullopt skips the write. The empty text of "empty file" still creates a file of zero
    // bytes, so a missing file and an empty one are tested separately.
    if (c.content) dir.write("config.json", *c.content);
    EXPECT_EQ(initial_choices(load_config(path), catalogue), c.expected);
  }
}

// With no entries there is nothing to check a label against, so a saved text is passed on
// unchanged instead of being replaced by the default target.
TEST(InitialChoices, EmptyCatalogueKeepsTheSavedLabel) {
  const TargetCatalogue empty;
  // Parses the JSON directly, so neither a file nor load_config takes part in the result.
  const auto saved = [&](const char* json) {
    return initial_choices(SettingsMap::parse(json), empty).target_lang;
  };
  EXPECT_EQ(saved(R"j({"target_lang": "French (fr)"})j"), "French (fr)");
  // A value that is not text counts like a missing one, and both end as an empty label, not as
  // "Vietnamese (vi)".
  EXPECT_EQ(saved(R"j({"target_lang": false})j"), "");
  EXPECT_EQ(saved("{}"), "");
}

// The keys that the file lacks are filled with defaults, and "unused" disappears, because
// save_config writes from Settings and not from the map that was loaded.
TEST(SaveConfig, PartialFileComesBackWithAllSixKeysInOrder) {
  TempDir dir;
  const std::string path =
      dir.write("config.json", R"({"unused": "x", "opt_num2": true, "language": "China"})");
  // Must be read before the save, which replaces the only copy of the partial file.
  const Settings choices = initial_choices(load_config(path), sample_catalogue());
  save_config(choices, path);
  EXPECT_EQ(dir.read(path),
            format_config(make_settings("China", "Vietnamese (vi)", false, false, true, false)));
}

// The translation options: written after the six only when they differ from their defaults, read
// back as they were; an older file, or values that are not the program's, give the defaults.
TEST(TranslationOptions, NewKeysAfterTheSixOnlyWhenSet) {
  // opt_keep_lines and opt_sentences stay at their defaults here, so their keys must be absent
  // from the expected text.
  Settings chosen = FIRST_RUN;
  chosen.opt_bilingual = true;
  chosen.source_lang = "French (fr)";
  chosen.name_style = NAME_STYLE_MEDIA;
  std::string expected = R"j({
  "language": "English",
  "target_lang": "Vietnamese (vi)",
  "opt_num4": false,
  "opt_num3": false,
  "opt_num2": false,
  "opt_clean": false,
  "opt_bilingual": true,
  "source_lang": "French (fr)",
  "name_style": "media"
})j";
  // The raw string holds plain LF, while format_config writes the platform's line ends, so the
  // text has to be converted before the comparison.
  platform::to_platform_line_ends(expected);
  const std::string text = format_config(chosen);
  EXPECT_EQ(text, expected);
  const TargetCatalogue catalogue = sample_catalogue();
  TempDir dir;
  EXPECT_EQ(initial_choices(load_config(dir.write("config.json", text)), catalogue), chosen);

  // Adds the two options that were left off above, so that they are seen to survive writing and
  // reading too.
  Settings all = chosen;
  all.opt_keep_lines = all.opt_sentences = true;
  EXPECT_EQ(initial_choices(load_config(dir.write("config.json", format_config(all))), catalogue),
            all);

  Settings lines_only = FIRST_RUN;
  lines_only.opt_keep_lines = true;
  // In the first text "yes" is not true, the label is not in the catalogue and "Media" differs in
  // case from "media". In the second, two bad values stand beside a good opt_keep_lines, which
  // must still be taken.
  const std::pair<std::string, Settings> odd[] = {
      {R"j({"opt_sentences": "yes", "source_lang": "Klingon (tlh)", "name_style": "Media"})j",
       FIRST_RUN},
      {R"j({"source_lang": "fr", "name_style": ["media"], "opt_keep_lines": true})j", lines_only},
  };
  for (const auto& [content, expected_choices] : odd)
    EXPECT_EQ(initial_choices(load_config(dir.write("config.json", content)), catalogue),
              expected_choices)
        << content;
}

}  // namespace
}  // namespace kotrel
