// Command-line parsing, target resolution and default output names of kotrel-srt-translate.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli.hpp"
#include "engine/translation/target_languages.hpp"

namespace kotrel::cli {
namespace {

using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One accepted command line and the checks on its result. The name becomes part of the test's
// name, so GoogleTest needs it unique within the table and made of letters, digits and underscores
// only.
struct GoodArgs {
  const char* name;
  // GoogleTest finds this when it prints the parameter; without it the struct would be dumped as
  // raw bytes, pointers included.
  friend void PrintTo(const GoodArgs& c, std::ostream* out) { *out << c.name; }
  std::vector<std::string> args;
  // Gets the options parsed from args. Some rows call parse_args again inside it to cover a close
  // variant without a row of its own.
  std::function<void(const CliOptions&)> check;
};

class ParseGood : public ::testing::TestWithParam<GoodArgs> {};

// The row's own function holds the expectations. A UsageError thrown here is not caught by the
// test body, so GoogleTest reports it as a failure of that row.
TEST_P(ParseGood, Parses) {
  GetParam().check(parse_args(GetParam().args));
}

// The argument lists leave out the program name. A new row needs only a name, the arguments and a
// check; the function at the end of the table turns the name into the test's last part, as in
// Cases/ParseGood.Parses/Defaults.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseGood,
    ::testing::Values(
        GoodArgs{"Defaults",
                 {"a.srt"},
                 [](const CliOptions& o) {
                   EXPECT_EQ(o.target, "vi");
                   // The output stays unset rather than empty, so a missing -o can be told from a
                   // given path; an empty path is refused in the ParseBad table.
                   EXPECT_FALSE(o.output);
                   EXPECT_EQ(o.pause, DEFAULT_BATCH_PAUSE);
                   EXPECT_FALSE(o.rules.text_rules.num4 || o.rules.text_rules.num3 ||
                                o.rules.text_rules.num2 || o.rules.text_rules.clean);
                   EXPECT_FALSE(o.quiet || o.list_languages || o.help || o.version);
                   EXPECT_EQ(o.rules.layout, LayoutOptions{});
                   EXPECT_EQ(o.source, "auto");
                   EXPECT_EQ(o.name_style, NameStyle::underscore);
                   EXPECT_THAT(o.inputs, ElementsAre("a.srt"));
                 }},
        GoodArgs{"TranslationOptions",
                 {"--keep-line-breaks", "--bilingual", "--sentences", "--source", "Japanese",
                  "--name-style=media", "a.srt"},
                 [](const CliOptions& o) {
                   // The extra parentheses keep the macro from splitting its argument at the
                   // commas inside the braces. The whole layout is compared, so a member added to
                   // LayoutOptions takes part in this check as well.
                   EXPECT_EQ(o.rules.layout, (LayoutOptions{true, true, true}));
                   // Parsing keeps the source as typed, here a language name; it is not turned
                   // into a code at this stage.
                   EXPECT_EQ(o.source, "Japanese");
                   EXPECT_EQ(o.name_style, NameStyle::media);
                 }},
        GoodArgs{"EveryOptionLongForm",
                 {"--target", "ja", "--num4", "--num3", "--num2", "--clean", "--quiet",
                  "--pause-ms", "0", "a.srt", "b.srt"},
                 [](const CliOptions& o) {
                   EXPECT_EQ(o.target, "ja");
                   EXPECT_TRUE(o.rules.text_rules.num4 && o.rules.text_rules.num3 &&
                               o.rules.text_rules.num2 && o.rules.text_rules.clean);
                   EXPECT_TRUE(o.quiet);
                   // Zero is the lower end of the accepted range and must not be mistaken for a
                   // missing value, which would leave DEFAULT_BATCH_PAUSE in place.
                   EXPECT_EQ(o.pause, milliseconds(0));
                   EXPECT_THAT(o.inputs, ElementsAre("a.srt", "b.srt"));
                 }},
        GoodArgs{"EachRuleAlone",
                 {"--num3", "a.srt"},
                 [](const CliOptions& o) {
                   EXPECT_TRUE(o.rules.text_rules.num3);
                   EXPECT_FALSE(o.rules.text_rules.num4 || o.rules.text_rules.num2 ||
                                o.rules.text_rules.clean);
                 }},
        GoodArgs{
            "EncodingAutoByDefaultOrNamed",
            {"--encoding", "windows-1251", "a.srt"},
            [](const CliOptions& o) {
              EXPECT_EQ(o.rules.input_encoding, "windows-1251");
              EXPECT_EQ(parse_args({"a.srt"}).rules.input_encoding, "auto");
              EXPECT_EQ(parse_args({"--encoding=UTF-8", "a.srt"}).rules.input_encoding, "UTF-8");
            }},
        GoodArgs{"ValuesAfterEquals",
                 {"--target=zh-CN", "--output=out dir/x.srt", "--pause-ms=1500", "a.srt"},
                 [](const CliOptions& o) {
                   EXPECT_EQ(o.target, "zh-CN");
                   EXPECT_EQ(o.output, "out dir/x.srt");
                   EXPECT_EQ(o.pause, milliseconds(1500));
                 }},
        GoodArgs{"ShortClusterAndAttachedValue",
                 {"-qtfr", "-oout.srt", "a.srt"},
                 [](const CliOptions& o) {
                   // In -qtfr the q is a flag, so reading goes on to t; t takes a value, so the
                   // rest, "fr", is that value and not two more flags. In the same way -oout.srt
                   // gives "out.srt".
                   EXPECT_TRUE(o.quiet);
                   EXPECT_EQ(o.target, "fr");
                   EXPECT_EQ(o.output, "out.srt");
                 }},
        GoodArgs{"LabelWithBlanksAsOneValue",
                 {"a.srt", "-t", "Vietnamese (vi)"},
                 [](const CliOptions& o) {
                   // The shell has already joined the label into one argument, and parsing leaves
                   // it unresolved for resolve_target. The input stands before the option here, so
                   // options may follow file names.
                   EXPECT_EQ(o.target, "Vietnamese (vi)");
                   EXPECT_THAT(o.inputs, ElementsAre("a.srt"));
                 }},
        GoodArgs{"LastTargetWins",
                 {"-t", "ja", "-t", "ko", "a.srt"},
                 [](const CliOptions& o) { EXPECT_EQ(o.target, "ko"); }},
        // Of a value given twice only the last is checked: the one that counts.
        GoodArgs{"LastCheckedValueWins",
                 {"--name-style", "dots", "--name-style", "media", "--pause-ms", "fast",
                  "--pause-ms", "5", "--encoding", "klingon", "--encoding", "cp1251", "a.srt"},
                 [](const CliOptions& o) {
                   // The checks have to wait until the whole line is read: testing each value as
                   // it arrives would throw on "dots", "fast" or "klingon", which the ParseBad
                   // table shows being refused when they stand alone.
                   EXPECT_EQ(o.name_style, NameStyle::media);
                   EXPECT_EQ(o.pause, milliseconds(5));
                   // An accepted encoding name is kept in the spelling given, so "cp1251" is not
                   // rewritten to another name of the same encoding.
                   EXPECT_EQ(o.rules.input_encoding, "cp1251");
                 }},
        // Digits are read as decimal, leading zeros and all.
        GoodArgs{"PauseWithLeadingZeros",
                 {"--pause-ms", "0009", "a.srt"},
                 [](const CliOptions& o) {
                   EXPECT_EQ(o.pause, milliseconds(9));
                   // A parser that picks the base from the prefix would read 010 as octal 8, and
                   // would stop at the 9 in 0009.
                   EXPECT_EQ(parse_args({"--pause-ms=010", "a.srt"}).pause, milliseconds(10));
                   EXPECT_EQ(parse_args({"--pause-ms=000", "a.srt"}).pause, milliseconds(0));
                 }},
        GoodArgs{"DoubleDashEndsOptions",
                 {"--", "-q.srt", "--help"},
                 [](const CliOptions& o) {
                   // Before the double dash, -q.srt would be read as a cluster starting with q,
                   // and --help as the help option.
                   EXPECT_FALSE(o.quiet || o.help);
                   EXPECT_THAT(o.inputs, ElementsAre("-q.srt", "--help"));
                 }},
        GoodArgs{"EmptyValueAfterEqualsDoesNotTakeTheNextArgument",
                 {"--source=", "a.srt"},
                 [](const CliOptions& o) {
                   // The empty text replaces the default "auto" and passes the parser. Other
                   // options are stricter about it: an empty --pause-ms or output path is a usage
                   // error.
                   EXPECT_EQ(o.source, "");
                   EXPECT_THAT(o.inputs, ElementsAre("a.srt"));
                 }},
        GoodArgs{"ValueThatLooksLikeAnOption",
                 {"-t", "--quiet", "-o", "-", "a.srt"},
                 [](const CliOptions& o) {
                   // An option that needs a value takes the next argument whatever it looks like,
                   // so --quiet becomes the target here and never acts as a flag. This is also how
                   // -5 reaches the number check of --pause-ms in the ParseBad table.
                   EXPECT_EQ(o.target, "--quiet");
                   EXPECT_EQ(o.output, "-");
                   EXPECT_FALSE(o.quiet);
                 }},
        GoodArgs{"LastOfQuietAndVerboseCounts",
                 {"-q", "--verbose", "a.srt"},
                 [](const CliOptions& o) {
                   // Verbose undoes quiet, so the two act as one switch whose last setting stays.
                   // The order inside a cluster counts too: -vq ends quiet.
                   EXPECT_FALSE(o.quiet);
                   EXPECT_TRUE(parse_args({"-v", "-q", "a.srt"}).quiet);
                   EXPECT_TRUE(parse_args({"-vq", "a.srt"}).quiet);
                 }},
        GoodArgs{"LoneDashIsAFileName",
                 {"-"},
                 [](const CliOptions& o) { EXPECT_THAT(o.inputs, ElementsAre("-")); }},
        GoodArgs{"ListLanguagesNeedsNoInput",
                 {"--list-languages"},
                 [](const CliOptions& o) { EXPECT_TRUE(o.list_languages); }},
        GoodArgs{"HelpNeedsNoInput", {"-h"}, [](const CliOptions& o) { EXPECT_TRUE(o.help); }},
        GoodArgs{"VersionNeedsNoInput",
                 {"--version"},
                 [](const CliOptions& o) { EXPECT_TRUE(o.version); }},
        GoodArgs{"LongestPause",
                 {"--pause-ms", "3600000", "a.srt"},
                 [](const CliOptions& o) { EXPECT_EQ(o.pause, milliseconds(MAX_PAUSE_MS)); }}),
    [](const auto& info) { return info.param.name; });

// One refused command line with the full text of its error. The message is compared word for word,
// so a change of wording in the parser has to be repeated here.
struct BadArgs {
  const char* name;
  friend void PrintTo(const BadArgs& c, std::ostream* out) { *out << c.name; }
  std::vector<std::string> args;
  const char* message;
};

class ParseBad : public ::testing::TestWithParam<BadArgs> {};

TEST_P(ParseBad, IsAUsageError) {
  try {
    parse_args(GetParam().args);
    // Reached only when parse_args accepts the line. An exception of another type passes the catch
    // below and is reported by GoogleTest as a failure too.
    FAIL() << "no UsageError";
  } catch (const UsageError& e) {
    // The std::string makes this a comparison of contents; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

// Some rows depend on how a cluster is read letter by letter: -qz names only z, and -q=yes accepts
// q and then fails on "=", because a short flag has no form with an equals sign. The pause rows
// sit around the limits: 3600001 is one above the maximum, and the value of twenty nines is beyond
// 64 bits, so it must be refused and not wrap into the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBad,
    ::testing::Values(
        BadArgs{"NoInput", {}, "no input file given"},
        BadArgs{"OnlyOptions", {"-q", "--num2"}, "no input file given"},
        BadArgs{"UnknownLong", {"--bogus", "a.srt"}, "unknown option '--bogus'"},
        BadArgs{"UnknownShort", {"-x", "a.srt"}, "unknown option '-x'"},
        BadArgs{"UnknownInCluster", {"-qz", "a.srt"}, "unknown option '-z'"},
        BadArgs{"NoPrefixAbbreviations", {"--targ", "ja", "a.srt"}, "unknown option '--targ'"},
        BadArgs{"OutputWithTwoInputs",
                {"-o", "x.srt", "a.srt", "b.srt"},
                "-o/--output needs a single input file (2 given)"},
        BadArgs{"MissingShortValue", {"a.srt", "-t"}, "option '-t' needs a value"},
        BadArgs{"MissingLongValue", {"a.srt", "--output"}, "option '--output' needs a value"},
        BadArgs{"FlagWithValue", {"--quiet=yes", "a.srt"}, "option '--quiet' takes no value"},
        BadArgs{"ShortFlagWithValue", {"-q=yes", "a.srt"}, "unknown option '-='"},
        BadArgs{"FlagWithEmptyValue", {"--help=", "a.srt"}, "option '--help' takes no value"},
        BadArgs{"MissingValueAtTheEndOfACluster", {"a.srt", "-qt"}, "option '-t' needs a value"},
        BadArgs{"EmptyOutput", {"-o", "", "a.srt"}, "the output path is empty"},
        BadArgs{"UnknownNameStyle",
                {"--name-style", "dots", "a.srt"},
                "invalid --name-style value 'dots' (underscore or media)"},
        BadArgs{"UnknownEncoding",
                {"--encoding", "klingon", "a.srt"},
                "unknown encoding 'klingon' (auto, or a name such as UTF-8, windows-1251, "
                "GB18030, UTF-16LE)"},
        BadArgs{"NegativePause",
                {"--pause-ms", "-5", "a.srt"},
                "invalid --pause-ms value '-5' (a whole number of milliseconds, 0 to 3600000)"},
        BadArgs{"WordPause",
                {"--pause-ms=fast", "a.srt"},
                "invalid --pause-ms value 'fast' (a whole number of milliseconds, 0 to 3600000)"},
        BadArgs{"EmptyPause",
                {"--pause-ms=", "a.srt"},
                "invalid --pause-ms value '' (a whole number of milliseconds, 0 to 3600000)"},
        BadArgs{
            "PauseTooLong",
            {"--pause-ms", "3600001", "a.srt"},
            "invalid --pause-ms value '3600001' (a whole number of milliseconds, 0 to 3600000)"},
        BadArgs{"HexPause",
                {"--pause-ms", "0x10", "a.srt"},
                "invalid --pause-ms value '0x10' (a whole number of milliseconds, 0 to 3600000)"},
        BadArgs{"HugePause",
                {"--pause-ms", "99999999999999999999", "a.srt"},
                "invalid --pause-ms value '99999999999999999999' (a whole number of milliseconds, "
                "0 to 3600000)"},
        BadArgs{"SkipExistingAndOverwrite",
                {"--overwrite", "a.srt", "--skip-existing"},
                "--skip-existing and --overwrite cannot be used together"},
        BadArgs{"PauseWithUnit",
                {"--pause-ms", "300ms", "a.srt"},
                "invalid --pause-ms value '300ms' (a whole number of milliseconds, 0 to 3600000)"}),
    [](const auto& info) { return info.param.name; });

// One text a user may give as the target and the entry it must lead to.
struct TargetCase {
  const char* name;
  friend void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }
  std::string requested;
  // In order: the label, the code, the file name suffix, and whether the catalogue lists the
  // target. For an unlisted code the label is the code itself.
  ResolvedTarget expected;
};

// The plain tests below share this name but not this fixture. They do not clash, because the
// parameterized suite runs as Cases/ResolveTarget; only the test names must differ, so none of
// them may be called Finds.
class ResolveTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ResolveTarget, Finds) {
  EXPECT_EQ(resolve_target(fallback_target_languages(), GetParam().requested), GetParam().expected);
}

// Shared by the rows that reach this entry by code or label in differing case. The result carries
// the catalogue's spelling, so a typed "ZH-cn" still gives the code "zh-CN".
const ResolvedTarget SIMPLIFIED{"Chinese (Simplified) (zh-CN)", "zh-CN", "zh", true};

// The unlisted rows show the suffix rule: the hyphen goes and the letters become lower case, so
// pt-BR gives "ptbr" and mni-Mtei gives "mnimtei", while the code keeps its typed case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTarget,
    ::testing::Values(
        TargetCase{"Code", "vi", {"Vietnamese (vi)", "vi", "vi", true}},
        // The catalogue's suffix, not the code's letters: the fallback table says "zh".
        TargetCase{"CodeWithRegion", "zh-CN", SIMPLIFIED},
        TargetCase{"CodeInOtherCase", "ZH-cn", SIMPLIFIED},
        TargetCase{"Label", "Chinese (Simplified) (zh-CN)", SIMPLIFIED},
        TargetCase{"LabelInOtherCase", "chinese (simplified) (ZH-CN)", SIMPLIFIED},
        TargetCase{"LanguageName", "japanese", {"Japanese (ja)", "ja", "ja", true}},
        TargetCase{"LanguageNameWithParentheses",
                   "Chinese (Traditional)",
                   {"Chinese (Traditional) (zh-TW)", "zh-TW", "zhtw", true}},
        // Codes the table lacks go to the service as typed, with the built catalogue's suffix rule.
        TargetCase{"UnlistedCode", "it", {"it", "it", "it", false}},
        TargetCase{"UnlistedCodeWithRegion", "pt-BR", {"pt-BR", "pt-BR", "ptbr", false}},
        TargetCase{"UnlistedThreeLetterCodeWithScript",
                   "mni-Mtei",
                   {"mni-Mtei", "mni-Mtei", "mnimtei", false}}),
    [](const auto& info) { return info.param.name; });

TEST(ResolveTarget, RejectsWhatIsNeitherInTheListNorShapedLikeACode) {
  // The texts miss the shape of a code in different ways: "x" is too short and "abcd" too long for
  // the first part, "zh_CN" has the wrong separator, "zh-" and "-vi" lack a part, and the second
  // part of "vi-toolongpart" is too long. "vi (vi)" looks like a label but is none.
  for (const char* requested : {"", "Klingon!", "x", "abcd", "english language", "zh_CN", "zh-",
                                "-vi", "vi-toolongpart", "vi (vi)"}) {
    EXPECT_THROW(resolve_target(fallback_target_languages(), requested), UsageError) << requested;
  }
}

// A language name that only its variants carry is not resolved: the variants are named instead.
TEST(ResolveTarget, NamesTheVariantsOfALanguageNameThatIsNotInTheList) {
  // The rows are chosen by how many variants share a name: one for Meiteilon, two for Chinese and
  // Kurdish, three for Sorbian. Portuguese has an entry under the bare name as well as a variant.
  const TargetCatalogue catalogue({{"Chinese (Simplified) (zh-CN)", "zh-CN", "zhcn"},
                                   {"Chinese (Traditional) (zh-TW)", "zh-TW", "zhtw"},
                                   {"Kurdish (Kurmanji) (ku)", "ku", "ku"},
                                   {"Kurdish (Sorani) (ckb)", "ckb", "ckb"},
                                   {"Meiteilon (Manipuri) (mni-Mtei)", "mni-Mtei", "mnimtei"},
                                   {"Portuguese (pt)", "pt", "pt"},
                                   {"Portuguese (Portugal) (pt-PT)", "pt-PT", "ptpt"},
                                   {"Sorbian (A) (a1)", "a1", "a1"},
                                   {"Sorbian (B) (b1)", "b1", "b1"},
                                   {"Sorbian (C) (c1)", "c1", "c1"}});
  // A single variant makes the name "unknown" with one suggestion; several make it "ambiguous",
  // joined by "or", with commas before the last pair. The request is quoted as typed, and the
  // suggestions follow the catalogue's order.
  const struct {
    const char* requested;
    const char* message;
  } cases[] = {
      {"Chinese",
       "ambiguous target language 'Chinese': did you mean Chinese (Simplified) (zh-CN) or Chinese "
       "(Traditional) (zh-TW)?"},
      {"kurdish",
       "ambiguous target language 'kurdish': did you mean Kurdish (Kurmanji) (ku) or Kurdish "
       "(Sorani) (ckb)?"},
      {"Meiteilon",
       "unknown target language 'Meiteilon': did you mean Meiteilon (Manipuri) (mni-Mtei)?"},
      {"sorbian",
       "ambiguous target language 'sorbian': did you mean Sorbian (A) (a1), Sorbian (B) (b1) or "
       "Sorbian (C) (c1)?"},
  };
  for (const auto& c : cases) {
    try {
      resolve_target(catalogue, c.requested);
      // Unlike FAIL, this does not leave the function, so the remaining cases still run.
      ADD_FAILURE() << c.requested << " was resolved";
    } catch (const UsageError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // A name that an entry carries alone is that entry, even beside its variants; a part of a name
  // is no name.
  EXPECT_EQ(resolve_target(catalogue, "portuguese").code, "pt");
  // "Chin" has four letters, so it cannot pass as an unlisted code either, and the beginning of
  // "Chinese" is not accepted as a match.
  EXPECT_THROW(resolve_target(catalogue, "Chin"), UsageError);
  // Here the parentheses belong to the name: only the code at the end of the label is left out.
  EXPECT_EQ(resolve_target(fallback_target_languages(), "chinese (simplified)").code, "zh-CN");
}

TEST(ResolveTarget, UsesTheCataloguesOwnCodeAndSuffix) {
  // A catalogue built from the service gives zh-CN the suffix "zhcn".
  TargetCatalogue built(
      {{"Chinese (Simplified) (zh-CN)", "zh-CN", "zhcn"}, {"Vietnamese (vi)", "vi", "vi"}});
  // The typed "zh-cn" finds the entry regardless of case, and the suffix comes from that entry:
  // "zhcn" here, against "zh" from the fallback table in SIMPLIFIED.
  EXPECT_EQ(resolve_target(built, "zh-cn"),
            (ResolvedTarget{"Chinese (Simplified) (zh-CN)", "zh-CN", "zhcn", true}));
  // With an empty catalogue every well-formed code is unlisted.
  EXPECT_EQ(resolve_target(TargetCatalogue(), "vi"), (ResolvedTarget{"vi", "vi", "vi", false}));
}

// Covers the suggested output name for both name styles, then the suffixes that must not get into
// a path.
TEST(DefaultOutputPath, FollowsTheWindowForSrtAndAppendsOtherwise) {
  const TargetCatalogue cat = fallback_target_languages();
  struct Case {
    const char* input;
    const char* suffix;
    const char* output;
    // Rows that leave the style out get the underscore form, the same default as on the command
    // line.
    NameStyle style = NameStyle::underscore;
  };
  constexpr NameStyle MEDIA = NameStyle::media;
  // A language ending already there is replaced: movie_en.srt for vi gives movie_vi.srt. The .srt
  // extension is recognised in either case and keeps its spelling, as in Movie_fr.SRT. Only the
  // last extension counts, so movie.srt.bak is treated like a name without .srt and gets the whole
  // ending appended. For movie_vi.srt and vi the result equals the input, and this function
  // returns it without an error.
  for (const Case& c : {Case{"subs/movie.srt", "ja", "subs/movie_ja.srt"},
                        Case{"subs/movie_en.srt", "vi", "subs/movie_vi.srt"},
                        Case{"subs/Movie.SRT", "fr", "subs/Movie_fr.SRT"},
                        Case{"subs/movie_vi.srt", "vi", "subs/movie_vi.srt"},  // refused later
                        Case{"subs/movie.txt", "vi", "subs/movie.txt_vi.srt"},
                        Case{"subs/movie", "zh", "subs/movie_zh.srt"},
                        Case{"subs/movie.srt.bak", "ko", "subs/movie.srt.bak_ko.srt"},
                        Case{"subs/movie.en.srt", "zh-CN", "subs/movie.zh-CN.srt", MEDIA},
                        Case{"subs/movie", "vi", "subs/movie.vi.srt", MEDIA}}) {
    // The second column is resolved as a target first. The media style then writes the code and
    // not the suffix: zh-CN gives movie.zh-CN.srt, although the fallback table's suffix is "zh".
    const ResolvedTarget target = resolve_target(cat, c.suffix);
    EXPECT_EQ(default_output_path(c.input, target, cat, c.style), c.output) << c.input;
  }
  // Joined unchecked, the first suffix would give subs/movie_vi/../../escaped.srt, which lies
  // outside the subs folder. The others are a bare parent reference, a backslash and an empty
  // text.
  for (const char* suffix : {"vi/../../escaped", "..", "a\\b", ""}) {
    // Built by hand so that default_output_path has to refuse the text itself, without
    // resolve_target in front of it. The text stands as both code and suffix, so each name style
    // meets it whichever of the two it uses.
    const ResolvedTarget unfit{"x", suffix, suffix, false};
    EXPECT_THROW(default_output_path("subs/movie", unfit, cat), UsageError) << suffix;
    EXPECT_THROW(default_output_path("subs/movie", unfit, cat, NameStyle::media), UsageError);
  }
}

}  // namespace
}  // namespace kotrel::cli
