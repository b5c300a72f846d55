// The output name suggested for an input as the user typed it: whitespace around it, in the
// program's own Unicode set, is no part of the name.
#include <gtest/gtest.h>

#include "engine/translation/output_name.hpp"
#include "engine/translation/target_languages.hpp"

namespace kotrel {
namespace {

TEST(OutputNameInput, WhitespaceAroundTheInputIsTrimmed) {
  const TargetCatalogue catalogue = fallback_target_languages();
  struct Case {
    const char* input;
    std::optional<std::string> output;
  };
  const Case cases[] = {
      {"  C:/subs/movie.srt \t", "C:/subs/movie_ja.srt"},
      {"\u3000C:/subs/movie_en.srt\u00A0\n", "C:/subs/movie_ja.srt"},
      {"C:/subs/movie.srt\u200B", std::nullopt},  // a zero-width space is no whitespace
      {"   ", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(suggest_output_path(c.input, "ja", catalogue), c.output) << c.input;
}

}  // namespace
}  // namespace kotrel
