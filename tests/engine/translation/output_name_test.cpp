// The suggested output name for an input path and a target suffix. Needs no Unicode data, so it
// runs under Wine too.
#include "engine/translation/output_name.hpp"

#include <gtest/gtest.h>

#include "engine/translation/target_languages.hpp"

namespace kotrel {
namespace {

// The suffixes of the built-in target table.
TargetCatalogue suffix_catalogue() {
  std::vector<CatalogueEntry> entries;
  for (const char* suffix : {"vi", "en", "zh", "zhtw", "ja", "ko", "fr", "de", "es", "ru"}) {
    entries.push_back({std::string(suffix) + " label", suffix, suffix});
  }
  return TargetCatalogue(std::move(entries));
}

TEST(OutputName, Suggestions) {
  const TargetCatalogue catalogue = suffix_catalogue();
  struct Case {
    const char* input;
    const char* suffix;
    std::optional<std::string> output;
  };
  const Case cases[] = {
      {"C:/subs/movie.srt", "ja", "C:/subs/movie_ja.srt"},
      {"C:/subs/movie_en.srt", "vi", "C:/subs/movie_vi.srt"},
      {"C:/subs/movie_en_fr.srt", "de", "C:/subs/movie_en_de.srt"},
      {"C:/subs/Movie.SRT", "fr", "C:/subs/Movie_fr.SRT"},
      {"C:/subs/Movie.sRt", "fr", "C:/subs/Movie_fr.sRt"},
      {"C:/subs/movie_EN.srt", "vi", "C:/subs/movie_EN_vi.srt"},
      {"C:/subs/movie_vi.srt", "vi", "C:/subs/movie_vi.srt"},
      {"C:/subs/.srt", "vi", "C:/subs/.srt_vi"},
      {"C:\\subs\\..srt", "vi", "C:\\subs\\..srt_vi"},
      {"C:\\sub.s\\movie.srt", "zhtw", "C:\\sub.s\\movie_zhtw.srt"},
      {"/home/u/a.b.srt", "zh", "/home/u/a.b_zh.srt"},
      {"movie_zh.srt", "ko", "movie_ko.srt"},
      {"C:\\Phim\\Tiếng Việt\\Tập 1_en.SRT", "vi", "C:\\Phim\\Tiếng Việt\\Tập 1_vi.SRT"},
      {"D:/字幕/电影.第一集.srt", "zh", "D:/字幕/电影.第一集_zh.srt"},
      {"C:/subs/movie.txt", "vi", std::nullopt},
      {"C:/subs/movie.srt.bak", "vi", std::nullopt},
      {"C:/subs/movie.ſrt", "vi", std::nullopt},  // U+017F upper-cases to S but is no "s"
      {"", "vi", std::nullopt},
      // A suffix that could reach another folder is never put into a name.
      {"C:/subs/movie.srt", "vi/../../escaped", std::nullopt},
      {"C:/subs/movie.srt", "..", std::nullopt},
      {"C:/subs/movie.srt", "vi\\x", std::nullopt},
      {"C:/subs/movie.srt", "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(output_path_for(c.input, c.suffix, catalogue), c.output) << c.input;
}

TEST(OutputName, OnlyTheFirstMatchingCatalogueSuffixIsRemoved) {
  // Both "b" and "a_b" end the base; catalogue order decides which one goes.
  TargetCatalogue b_first({{"B (b)", "b", "b"}, {"AB (a_b)", "a_b", "a_b"}});
  EXPECT_EQ(output_path_for("m_a_b.srt", "vi", b_first), "m_a_vi.srt");
  TargetCatalogue ab_first({{"AB (a_b)", "a_b", "a_b"}, {"B (b)", "b", "b"}});
  EXPECT_EQ(output_path_for("m_a_b.srt", "vi", ab_first), "m_vi.srt");
}

// The media-server style: a full stop and the service code, replacing an earlier code.
TEST(OutputName, MediaServerStyle) {
  const TargetCatalogue catalogue({{"Vietnamese (vi)", "vi", "vi"},
                                   {"English (en)", "en", "en"},
                                   {"Chinese (zh-CN)", "zh-CN", "zh"}});
  const std::pair<const char*, const char*> cases[] = {
      {"/films/movie.srt", "/films/movie.vi.srt"},
      {"/films/movie.en.srt", "/films/movie.vi.srt"},
      {"/films/movie.zh-CN.SRT", "/films/movie.vi.SRT"},
      {"/films/movie_en.srt", "/films/movie_en.vi.srt"},
      {"/films/movie.EN.srt", "/films/movie.EN.vi.srt"},
      {"/fi.lms/movie", ""},
  };
  for (const auto& [input, output] : cases)
    EXPECT_EQ(output_path_for(input, "vi", catalogue, NameStyle::media).value_or(""), output)
        << input;
  EXPECT_EQ(output_path_for("movie.en.srt", "zh-CN", catalogue, NameStyle::media),
            "movie.zh-CN.srt");
}

}  // namespace
}  // namespace kotrel
