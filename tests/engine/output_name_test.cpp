// The suggested output name for an input path and a target suffix.
#include <gtest/gtest.h>

#include "engine/output_name.hpp"
#include "engine/target_languages.hpp"

namespace kotrel {
namespace {

TEST(OutputName, Suggestions) {
  // The expected names rely on this catalogue listing en, fr, vi and zh, since those endings are
  // stripped from the inputs before the new suffix is added.
  const TargetCatalogue catalogue = fallback_target_languages();
  struct Case {
    const char* input;
    const char* suffix;
    std::optional<std::string> output;
  };
  // One suffix at most is removed, so movie_en_fr keeps _en. Suffixes match by case while the
  // extension does not: _EN stays, .SRT is accepted and kept as written. With only dots before the
  // extension, the suffix goes at the very end. The result can equal the input path, as
  // movie_vi.srt with vi shows.
  const Case cases[] = {
      {"C:/subs/movie.srt", "ja", "C:/subs/movie_ja.srt"},
      {"C:/subs/movie_en.srt", "vi", "C:/subs/movie_vi.srt"},
      {"C:/subs/movie_en_fr.srt", "de", "C:/subs/movie_en_de.srt"},
      {"C:/subs/Movie.SRT", "fr", "C:/subs/Movie_fr.SRT"},
      {"C:/subs/movie_EN.srt", "vi", "C:/subs/movie_EN_vi.srt"},
      {"C:/subs/movie_vi.srt", "vi", "C:/subs/movie_vi.srt"},
      {"  C:/subs/movie.srt \t", "ja", "C:/subs/movie_ja.srt"},
      {"C:/subs/.srt", "vi", "C:/subs/.srt_vi"},
      {"C:\\subs\\..srt", "vi", "C:\\subs\\..srt_vi"},
      {"C:\\sub.s\\movie.srt", "zhtw", "C:\\sub.s\\movie_zhtw.srt"},
      {"/home/u/a.b.srt", "zh", "/home/u/a.b_zh.srt"},
      {"movie_zh.srt", "ko", "movie_ko.srt"},
      {"C:/subs/movie.txt", "vi", std::nullopt},
      {"", "vi", std::nullopt},
      {"   ", "vi", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(suggest_output_path(c.input, c.suffix, catalogue), c.output) << c.input;
}

TEST(OutputName, OnlyTheFirstMatchingCatalogueSuffixIsRemoved) {
  // Both "b" and "a_b" end the base; catalogue order decides which one goes.
  TargetCatalogue b_first({{"B (b)", "b", "b"}, {"AB (a_b)", "a_b", "a_b"}});
  // Removing _b leaves m_a, and the search stops there although _a_b matched too.
  EXPECT_EQ(suggest_output_path("m_a_b.srt", "vi", b_first), "m_a_vi.srt");
  TargetCatalogue ab_first({{"AB (a_b)", "a_b", "a_b"}, {"B (b)", "b", "b"}});
  // Here _a_b goes as a whole, leaving m.
  EXPECT_EQ(suggest_output_path("m_a_b.srt", "vi", ab_first), "m_vi.srt");
}

}  // namespace
}  // namespace kotrel
