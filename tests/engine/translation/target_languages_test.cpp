// Building the target-language catalogue and its selection and lookup rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/translation/target_languages.hpp"
#include "support/fake_client.hpp"

namespace kotrel {
namespace {

using test::FakeProvider;

std::vector<std::string> labels(const TargetCatalogue& c) {
  // Labels come out in catalogue order, so comparing two of these lists checks the order as well
  // as the content.
  std::vector<std::string> out;
  for (const auto& e : c.entries()) out.push_back(e.label);
  return out;
}

TEST(TargetLanguages, FallbackWhenUnavailableOrFailing) {
  const TargetCatalogue fallback = fallback_target_languages();
  // An ASSERT, because the lines below index up to entry 9 and would read out of range in a
  // shorter catalogue.
  ASSERT_EQ(fallback.size(), 10u);
  EXPECT_EQ(fallback.entries()[0], (CatalogueEntry{"Vietnamese (vi)", "vi", "vi"}));
  // The built-in table gives zh-CN the suffix zh, while a catalogue built from a service list
  // derives zhcn from the same code.
  EXPECT_EQ(fallback.entries()[2], (CatalogueEntry{"Chinese (Simplified) (zh-CN)", "zh-CN", "zh"}));
  EXPECT_EQ(fallback.entries()[3],
            (CatalogueEntry{"Chinese (Traditional) (zh-TW)", "zh-TW", "zhtw"}));
  EXPECT_EQ(fallback.entries()[9], (CatalogueEntry{"Russian (ru)", "ru", "ru"}));

  FakeProvider unavailable;
  unavailable.script().available = false;
  EXPECT_EQ(labels(get_all_target_languages(unavailable)), labels(fallback));

  FakeProvider failing_list;
  // Resetting the optional means there is no list at all, which leads to the fallback. A list that
  // is present but empty is a different case and gives an empty catalogue.
  failing_list.script().languages.reset();
  EXPECT_EQ(labels(get_all_target_languages(failing_list)), labels(fallback));

  FakeProvider failing_create;
  failing_create.script().fail_create = true;
  EXPECT_EQ(labels(get_all_target_languages(failing_create)), labels(fallback));

  FakeProvider bad_name;
  // The byte FF never occurs in valid UTF-8. One such name discards the whole list in favour of
  // the fallback, whereas a badly shaped code only costs its own entry.
  bad_name.script().languages = LanguageList{{"Bad\xFF", "xx"}};
  EXPECT_EQ(labels(get_all_target_languages(bad_name)), labels(fallback));
}

TEST(TargetLanguages, EmptyListGivesEmptyCatalogue) {
  FakeProvider provider;
  provider.script().languages = LanguageList{};
  TargetCatalogue c = get_all_target_languages(provider);
  EXPECT_TRUE(c.empty());
  // With no entries there is no label to offer, yet a wanted label comes back unchanged, and
  // lookup still yields Vietnamese so that a job has a target.
  EXPECT_EQ(default_target_label(c, ""), "");
  EXPECT_EQ(default_target_label(c, "Klingon (tlh)"), "Klingon (tlh)");
  EXPECT_EQ(lookup_target(c, "anything"), (TargetLanguage{"vi", "vi"}));
}

TEST(TargetLanguages, BuiltCatalogueIsTitleCasedSuffixedAndCodePointOrdered) {
  FakeProvider provider;
  // ENGLISH and english become the same name, and only the code in the label keeps them as two
  // entries. The entries a, a b, a( and ab pin the order: a space (U+0020) sorts before a bracket
  // (U+0028), and both before a letter.
  provider.script().languages = LanguageList{{"vietnamese", "vi"},
                                             {"chinese (simplified)", "zh-CN"},
                                             {"Chinese (traditional)", "zh-TW"},
                                             {"ENGLISH", "en"},
                                             {"english", "en-GB"},
                                             {"hmong daw", "mww"},
                                             {"Manipuri (meitei mayek)", "mni-Mtei"},
                                             {"a", "xa"},
                                             {"a b", "xb"},
                                             {"ab", "xc"},
                                             {"a(", "xd"}};
  TargetCatalogue c = get_all_target_languages(provider);
  EXPECT_THAT(labels(c),
              ::testing::ElementsAre(
                  "A (xa)", "A B (xb)", "A( (xd)", "Ab (xc)", "Chinese (Simplified) (zh-CN)",
                  "Chinese (Traditional) (zh-TW)", "English (en)", "English (en-GB)",
                  "Hmong Daw (mww)", "Manipuri (Meitei Mayek) (mni-Mtei)", "Vietnamese (vi)"));
  // The suffix is the code in lower case without its hyphens: zh-CN gives zhcn and mni-Mtei gives
  // mnimtei.
  EXPECT_EQ(lookup_target(c, "Chinese (Simplified) (zh-CN)"), (TargetLanguage{"zh-CN", "zhcn"}));
  EXPECT_EQ(lookup_target(c, "Chinese (Traditional) (zh-TW)"), (TargetLanguage{"zh-TW", "zhtw"}));
  EXPECT_EQ(lookup_target(c, "Manipuri (Meitei Mayek) (mni-Mtei)"),
            (TargetLanguage{"mni-Mtei", "mnimtei"}));
}

TEST(TargetLanguages, CodesNotShapedLikeServiceCodesAreLeftOutWithOneLogLine) {
  // The first part must have two or three letters, so v and viet fail, and a later part of nine
  // letters is too long. Slashes, backslashes and dots must be refused because a suffix derived
  // from the code goes into a file name.
  const std::pair<const char*, bool> codes[] = {
      {"vi", true},          {"zh-CN", true},
      {"mni-Mtei", true},    {"ceb", true},
      {"zh-Hant-TW", true},  {"vi/../../escaped", false},
      {"..", false},         {"", false},
      {"v", false},          {"viet", false},
      {"vi-", false},        {"vi_VN", false},
      {"zh-CN/x", false},    {"zh\\x", false},
      {"vi\n", false},       {"zh-abcdefghi", false},
      {"ti\xC3\xA9", false},
  };
  FakeProvider provider;
  provider.script().languages = LanguageList{};
  std::vector<std::string> accepted;
  for (const auto& [code, ok] : codes) {
    provider.script().languages->push_back({std::string("Lang ") + code, code});
    // The shape check is tested on its own here and again through the catalogue below, so the two
    // cannot drift apart unnoticed.
    EXPECT_EQ(looks_like_service_code(code), ok) << code;
    if (ok) accepted.push_back(code);
  }
  std::vector<std::string> lines;
  const TargetCatalogue c =
      get_all_target_languages(provider, [&](const std::string& l) { lines.push_back(l); });
  std::vector<std::string> codes_kept;
  for (const auto& e : c.entries()) codes_kept.push_back(e.code);
  // Compared without order, because the catalogue is sorted by label and not by the order of the
  // table.
  EXPECT_THAT(codes_kept, ::testing::UnorderedElementsAreArray(accepted));
  // Stops the test before lines[0] is read from an empty vector. However many codes are dropped
  // there is one line, and it carries their number: here 17 codes less 5 accepted, so 12.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::HasSubstr(std::to_string(std::size(codes) - accepted.size())));
}

TEST(TargetLanguages, NamesLoseControlCharacters) {
  FakeProvider provider;
  // The names hold ESC, BEL, newline, DEL, tab and the two-byte control character U+009B.
  provider.script().languages =
      LanguageList{{"viet\x1B]0;x\x07namese\n", "vi"}, {"ja\xC2\x9Bpanese\x7F\t", "ja"}};
  std::vector<std::string> lines;
  const TargetCatalogue c =
      get_all_target_languages(provider, [&](const std::string& l) { lines.push_back(l); });
  // Control characters go before the title-casing: the n after the removed BEL stays small because
  // it now follows x directly, while x itself is capitalised after the semicolon. The printable
  // rest of the escape sequence is kept.
  EXPECT_THAT(labels(c), ::testing::ElementsAre("Japanese (ja)", "Viet]0;Xnamese (vi)"));
  EXPECT_TRUE(lines.empty());
}

TEST(TargetLanguages, LaterDuplicateLabelWins) {
  FakeProvider provider;
  // The three spellings title-case to one label with one code, so they collapse into a single
  // entry.
  provider.script().languages = LanguageList{{"Hebrew", "iw"}, {"hebrew", "iw"}, {"HEBREW", "iw"}};
  provider.script().languages->push_back({"Javanese", "jw"});
  provider.script().languages->push_back({"javanese", "jw"});
  TargetCatalogue c = get_all_target_languages(provider);
  EXPECT_THAT(labels(c), ::testing::ElementsAre("Hebrew (iw)", "Javanese (jw)"));
}

TEST(TargetLanguages, TitleCase) {
  // A letter is capitalised at the start and after a space, bracket, apostrophe or digit, and
  // lowered elsewhere, also outside ASCII: ÉWÉ becomes Éwé. The result can have more letters than
  // the input, as when an initial ß becomes Ss.
  const std::pair<const char*, const char*> cases[] = {
      {"scots gaelic", "Scots Gaelic"},
      {"o'odham", "O'Odham"},  // letter after an apostrophe
      {"chinese (simplified)", "Chinese (Simplified)"},
      {"tok 2pisin", "Tok 2Pisin"},  // letter after a digit
      {"ÉWÉ", "Éwé"},
      {"ßa", "Ssa"},  // full title mapping of ß
      {"aßb", "Aßb"},
      {"ǆemal", "ǅemal"},                // title case differs from upper case
      {"中文 chinese", "中文 Chinese"},  // letters without case are not cased
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(title_case(in), out) << in;
}

TEST(TargetLanguages, DefaultTargetLabelRule) {
  // The third label also contains the word, in capitals, but stands later in the catalogue and
  // must not be chosen over the second.
  TargetCatalogue with_vi({{"English (en)", "en", "en"},
                           {"Vietnamese (vi)", "vi", "vi"},
                           {"Old VIETNAMESE (vio)", "vio", "vio"}});
  TargetCatalogue without_vi({{"English (en)", "en", "en"}, {"French (fr)", "fr", "fr"}});
  EXPECT_EQ(default_target_label(with_vi, ""), "Vietnamese (vi)");
  EXPECT_EQ(default_target_label(with_vi, "English (en)"), "English (en)");
  EXPECT_EQ(default_target_label(with_vi, "vi"), "Vietnamese (vi)");
  // The wanted label is not in the catalogue and neither is Vietnamese, so the first entry is
  // taken.
  EXPECT_EQ(default_target_label(without_vi, "German (de)"), "English (en)");
  EXPECT_EQ(default_target_label(fallback_target_languages(), ""), "Vietnamese (vi)");
}

TEST(TargetLanguages, LookupFallsBackToVietnamese) {
  TargetCatalogue c = fallback_target_languages();
  EXPECT_EQ(lookup_target(c, "Japanese (ja)"), (TargetLanguage{"ja", "ja"}));
  EXPECT_EQ(lookup_target(c, "Chinese (Simplified) (zh-CN)"), (TargetLanguage{"zh-CN", "zh"}));
  EXPECT_EQ(lookup_target(c, ""), (TargetLanguage{"vi", "vi"}));
  // Lookup needs the full label: the bare name is not matched to "Japanese (ja)" and ends at
  // Vietnamese, just as the empty label does.
  EXPECT_EQ(lookup_target(c, "Japanese"), (TargetLanguage{"vi", "vi"}));
}

}  // namespace
}  // namespace kotrel
