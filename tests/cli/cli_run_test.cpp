// The whole command in-process: exit statuses, messages, batch runs, output names, the catalogue
// listing and the quiet/progress-bar output, through the scripted translation client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.hpp"
#include "cli/terminal_text.hpp"
#include "engine/translation/target_languages.hpp"
#include "support/encoded_text.hpp"
#include "support/fake_client.hpp"
#include "support/temp_dir.hpp"
#include "version.hpp"

namespace kotrel::cli {
namespace {

using test::FakeProvider;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Drives the command through run_cli with string streams for its output, a temp folder for its
// files and a scripted provider in place of a translation service. CliRun holds those shared
// pieces, and its run method clears both streams before a call, so the checks that follow see only
// the latest run. Folder and provider keep their state for the whole test: a second run finds the
// first one's files, and the provider's settings have to be in place before the run that needs
// them. Parameterised fixtures feed tables of usage errors and season folders through one test
// body each, and CliQuiet adds a long input with a fixed clock. The closing TerminalText tests
// call the escaping helpers directly.
const std::string HINT = "Try 'kotrel-srt-translate --help' for more information.\n";

// Builds one cue whose number is also its start second: cue(2, "Hi") runs from 00:00:02,000 to
// 00:00:02,900. It ends after the text line, without the blank line that separates cues, so
// callers add "\n" between two of them.
std::string cue(int n, const std::string& text) {
  return std::to_string(n) + "\n00:00:0" + std::to_string(n) + ",000 --> 00:00:0" +
         std::to_string(n) + ",900\n" + text + "\n";
}

class CliRun : public ::testing::Test {
 protected:
  // Runs the command with the batch pause switched off unless the arguments set one.
  int run(std::vector<std::string> args, CliContext context = {}) {
    // The pair goes in front of the caller's arguments, so that a --pause-ms among them comes
    // later on the command line.
    args.insert(args.begin(), {"--pause-ms", "0"});
    // str("") empties the text but leaves the stream's error flags alone, so a stream put into a
    // failed state stays failed across runs.
    out.str("");
    err.str("");
    return run_cli(args, provider, out, err, context);
  }
  // Takes a name relative to the temp folder, not a full path.
  bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

  TempDir dir;
  FakeProvider provider;
  std::ostringstream out, err;
};

struct UsageCase {
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the case name in failure
  // messages, instead of a dump of the object's bytes.
  friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }
  std::vector<std::string> args;  // "@/" stands for the temp folder, here and in the message
  std::string message;            // the whole first line, after the program name
};

class UsageErrors : public CliRun, public ::testing::WithParamInterface<UsageCase> {};

// Each case is checked on five points: the status, the exact error text, an empty standard output,
// no translator created and no default output file. A usage error therefore has to be found before
// the first file is started, also when a valid input stands beside the bad one, as in
// MissingInput.
TEST_P(UsageErrors, ExitWithStatus2AMessageAndTheHintAndTranslateNothing) {
  dir.write("a.srt", cue(1, "Hello"));
  dir.write("b.srt", cue(1, "Bye"));
  // A directory with a subtitle's extension: the folder cases pass only if an input is classed by
  // what it is on disk and not by its name. It stays empty, which gives the "holds no .srt files"
  // message.
  std::filesystem::create_directory(dir.file("folder.srt"));
  auto expand = [&](std::string s) {
    // Only the "@" is replaced and the slash stays, so "@/a.srt" becomes the temp path followed by
    // "/a.srt".
    for (auto at = s.find("@/"); at != std::string::npos; at = s.find("@/", at + 1))
      s.replace(at, 1, dir.path().string());
    return s;
  };
  std::vector<std::string> args;
  for (const auto& a : GetParam().args) args.push_back(expand(a));

  EXPECT_EQ(run(args), EXIT_USAGE);
  // Equality rather than a substring, so an extra warning or progress line before or after the
  // message fails the case.
  EXPECT_EQ(err.str(), "kotrel-srt-translate: " + expand(GetParam().message) + "\n" + HINT);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(provider.script().created.empty());
  EXPECT_FALSE(exists("a_vi.srt"));
}

// SameInputTwice spells one file in two ways, "a.srt" and "./a.srt", so comparing the arguments as
// plain text would miss it; the message quotes the second spelling. The lambda at the end turns
// each case's name into the test name, which is why the names hold letters only and differ from
// each other.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    ::testing::Values(
        UsageCase{"UnknownOption", {"--frobnicate", "@/a.srt"}, "unknown option '--frobnicate'"},
        UsageCase{"OutputWithSeveralInputs",
                  {"-o", "@/x.srt", "@/a.srt", "@/b.srt"},
                  "-o/--output needs a single input file (2 given)"},
        UsageCase{"UnknownTarget",
                  {"-t", "Klingon!", "@/a.srt"},
                  "unknown target language 'Klingon!' (see --list-languages)"},
        UsageCase{"MissingInput", {"@/a.srt", "@/nope.srt"}, "cannot find input file '@/nope.srt'"},
        UsageCase{"FolderWithoutSubtitles",
                  {"@/folder.srt"},
                  "the folder '@/folder.srt' holds no .srt files (--recursive looks in its "
                  "sub-folders)"},
        UsageCase{"FolderWithOutput",
                  {"-o", "@/x.srt", "@/folder.srt"},
                  "'@/folder.srt' is a folder; -o/--output needs a single input file"},
        UsageCase{"StandardInputAmongOthers",
                  {"-", "@/a.srt"},
                  "standard input ('-') must be the only input"},
        UsageCase{"SkipAndOverwrite",
                  {"--skip-existing", "--overwrite", "@/a.srt"},
                  "--skip-existing and --overwrite cannot be used together"},
        UsageCase{"EmptyTarget", {"--target=", "@/a.srt"}, "the target language is empty"},
        UsageCase{
            "SameInputTwice", {"@/a.srt", "@/./a.srt"}, "'@/./a.srt' is given more than once"}),
    [](const auto& info) { return info.param.name; });

// The default name replaces a language ending instead of adding a second one, so for the default
// target vi the input movie_vi.srt maps to itself. That is refused as a usage error, while -o with
// the very same path counts as consent to replace the file.
TEST_F(CliRun, RefusesADefaultOutputThatIsAnInputButLetsAnExplicitOneReplaceIt) {
  const std::string input = dir.write("movie_vi.srt", cue(1, "Hello"));
  EXPECT_EQ(run({input}), EXIT_USAGE);
  EXPECT_EQ(err.str(), "kotrel-srt-translate: the default output name for '" + input +
                           "' is the input file itself; choose another with -o (or give -o '" +
                           input + "' to replace it)\n" + HINT);
  // The refusal must come before the output is opened, or the input would be lost already.
  EXPECT_EQ(dir.read(input), cue(1, "Hello"));

  EXPECT_EQ(run({"-o", input, input}), EXIT_ALL_WRITTEN) << err.str();
  EXPECT_EQ(dir.read(input), cue(1, "vi:Hello"));
}

// Two refusals in order: first the same file given twice, then two different inputs with one
// output. With target ja, a.srt gets the ending _ja and a_en.srt swaps _en for _ja, so both arrive
// at a_ja.srt and the second would destroy the first.
TEST_F(CliRun, RefusesOutputsThatWouldOverwriteAnotherInputOrEachOther) {
  const std::string a = dir.write("a.srt", cue(1, "A"));
  const std::string a_vi = dir.write("a_vi.srt", cue(1, "old"));
  const std::string a_en = dir.write("a_en.srt", cue(1, "B"));

  EXPECT_EQ(run({"-t", "ja", a, a_en, dir.file("a.srt")}), EXIT_USAGE);
  EXPECT_THAT(err.str(), HasSubstr("is given more than once"));

  EXPECT_EQ(run({"-t", "ja", a, a_en}), EXIT_USAGE);
  EXPECT_THAT(err.str(), HasSubstr("'" + a + "' and '" + a_en + "' would both be written to '" +
                                   dir.file("a_ja.srt") + "'"));
  EXPECT_THAT(err.str(), ::testing::EndsWith(HINT));
  // Covers both runs above, since run does not reset the provider's record.
  EXPECT_TRUE(provider.script().created.empty());
  EXPECT_EQ(dir.read(a_vi), cue(1, "old"));
}

// A season translated before holds its outputs beside the episodes (in either name style); run
// again over the folder or its *.srt, those are skipped with a line each instead of refusing all.
struct SeasonCase {
  const char* name;
  friend void PrintTo(const SeasonCase& c, std::ostream* out) { *out << c.name; }
  std::vector<std::string> args;     // "@" stands for the season's folder
  // A name may stand both here and in skipped: ep1_vi.srt is left out as an input and then written
  // anew as the output of ep1.srt.
  std::vector<std::string> written;  // in the order standard output lists them
  std::vector<std::string> skipped;  // inputs left out, in order
};

class SeasonRuns : public CliRun, public ::testing::WithParamInterface<SeasonCase> {};

// Builds one season folder with both name styles, runs the case's arguments on it and compares the
// written list and the skip lines exactly and in order. The status is EXIT_ALL_WRITTEN in every
// case, so skipped inputs, even when nothing else is left, do not count as a failure.
TEST_P(SeasonRuns, SkipTheEarlierOutputsAndTranslateTheRest) {
  const std::string season = dir.file("season");
  dir.write("season/ep1.srt", cue(1, "One"));
  dir.write("season/ep2.srt", cue(1, "Two"));
  // The text "old" has no "vi:" prefix, so the content check further down can tell a rewritten
  // output from one that was left alone.
  dir.write("season/ep1_vi.srt", cue(1, "old"));
  dir.write("season/ep2.vi.srt", cue(1, "old"));
  dir.write("season/notes.txt", "not a subtitle");
  // Lies one level down, so only the case with --recursive may reach it.
  dir.write("season/extras/ep3.srt", cue(1, "Three"));
  std::vector<std::string> args;
  // Only the leading "@" is swapped for the folder: "@" alone becomes the folder itself and
  // "@/ep1.srt" a file in it, while options pass unchanged.
  for (auto a : GetParam().args) args.push_back(a.starts_with("@") ? season + a.substr(1) : a);

  EXPECT_EQ(run(args), EXIT_ALL_WRITTEN) << err.str();

  std::string listed;
  for (const auto& name : GetParam().written) {
    listed += season + "/" + name + "\n";
    EXPECT_THAT(dir.read("season/" + name), HasSubstr("vi:")) << name;
  }
  EXPECT_EQ(out.str(), listed);
  std::string skip_lines;
  // Collects each line from "Skipped '" up to and including its newline; the + 1 in the length
  // takes in the newline. The other log lines fall away, so the comparison below is on the skip
  // lines alone.
  for (std::size_t at = err.str().find("Skipped '"); at != std::string::npos;
       at = err.str().find("Skipped '", at + 1))
    skip_lines += err.str().substr(at, err.str().find('\n', at) - at + 1);
  std::string expected_skips;
  for (const auto& name : GetParam().skipped) {
    const std::string path = season + "/" + name;
    // The name decides which reason is expected. "ep1_vi.srt" and "ep2.vi.srt" contain "vi." and
    // are skipped as earlier translations; "ep1.srt" does not, so its first three letters give the
    // existing output that caused the skip, "ep1_vi.srt".
    expected_skips +=
        "Skipped '" + path + "': " +
        (name.find("vi.") == std::string::npos
             ? "'" + season + "/" + name.substr(0, 3) + "_vi.srt' exists (--skip-existing)"
             : std::string("a translation into Vietnamese (vi) made by this program")) +
        "\n";
  }
  EXPECT_EQ(skip_lines, expected_skips);
  // The summary is checked for no files written and for two or more; with exactly one, as in
  // SkipExisting, no summary wording is required here.
  if (GetParam().written.empty()) {
    EXPECT_THAT(err.str(), HasSubstr("Nothing to translate: every input was skipped.\n"));
  } else if (GetParam().written.size() > 1) {
    EXPECT_THAT(err.str(), HasSubstr("All " + std::to_string(GetParam().written.size()) +
                                     " files translated. " +
                                     std::to_string(GetParam().skipped.size()) + " skipped.\n"));
  }
}

// Folder shows that an existing output is replaced even without --overwrite, and Overwrite that
// this option does not bring earlier outputs back as inputs. Files lists its skips in argument
// order, ep2.vi.srt first. In SkipExisting ep1.srt drops out because ep1_vi.srt exists, but
// ep2.srt is still translated: only ep2.vi.srt is there, and the output name in the default style
// is ep2_vi.srt.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeasonRuns,
    ::testing::Values(
        SeasonCase{"Folder", {"@"}, {"ep1_vi.srt", "ep2_vi.srt"}, {"ep1_vi.srt", "ep2.vi.srt"}},
        SeasonCase{"Files",
                   {"@/ep2.vi.srt", "@/ep1.srt", "@/ep1_vi.srt", "@/ep2.srt"},
                   {"ep1_vi.srt", "ep2_vi.srt"},
                   {"ep2.vi.srt", "ep1_vi.srt"}},
        SeasonCase{"Overwrite",
                   {"--overwrite", "@"},
                   {"ep1_vi.srt", "ep2_vi.srt"},
                   {"ep1_vi.srt", "ep2.vi.srt"}},
        SeasonCase{"Recursive",
                   {"--recursive", "@"},
                   {"ep1_vi.srt", "ep2_vi.srt", "extras/ep3_vi.srt"},
                   {"ep1_vi.srt", "ep2.vi.srt"}},
        SeasonCase{"MediaNames",
                   {"--name-style", "media", "@"},
                   {"ep1.vi.srt", "ep2.vi.srt"},
                   {"ep1_vi.srt", "ep2.vi.srt"}},
        SeasonCase{"SkipExisting",
                   {"--skip-existing", "@"},
                   {"ep2_vi.srt"},
                   {"ep1.srt", "ep1_vi.srt", "ep2.vi.srt"}},
        SeasonCase{"NothingLeft",
                   {"--skip-existing", "@/ep1.srt", "@/ep1_vi.srt"},
                   {},
                   {"ep1.srt", "ep1_vi.srt"}}),
    [](const auto& info) { return info.param.name; });

// The middle file's only cue fails, so it has no translated text and gets no output, yet the third
// file is still done. One failure is enough for EXIT_JOB_FAILED, though two of the three files
// were written.
TEST_F(CliRun, TranslatesEveryFileInTurnAndGoesOnAfterAFailure) {
  const std::string ep1 = dir.write("ep1.srt", cue(1, "One") + "\n" + cue(2, "Two"));
  const std::string ep2 = dir.write("ep2.srt", cue(1, "Broken"));
  const std::string ep3 = dir.write("sub/ep3.srt", cue(1, "Three"));
  provider.script().failing_texts = {"Broken"};
  // The catalogue has to hold Japanese before the run, because the target is given by its label,
  // "Japanese (ja)", and not by its bare code.
  provider.script().languages = LanguageList{{"Japanese", "ja"}, {"Vietnamese", "vi"}};

  EXPECT_EQ(run({"-t", "Japanese (ja)", ep1, ep2, ep3}), EXIT_JOB_FAILED);

  EXPECT_EQ(dir.read("ep1_ja.srt"), cue(1, "ja:One") + "\n" + cue(2, "ja:Two"));
  EXPECT_FALSE(exists("ep2_ja.srt"));
  EXPECT_EQ(dir.read("sub/ep3_ja.srt"), cue(1, "ja:Three"));
  // Standard output lists exactly the files written, for scripts.
  EXPECT_EQ(out.str(), dir.file("ep1_ja.srt") + "\n" + dir.file("sub/ep3_ja.srt") + "\n");

  const std::string log = err.str();
  EXPECT_THAT(log,
              HasSubstr("Input : " + ep1 + "\nOutput: " + dir.file("ep1_ja.srt") +
                        "\nTarget Language: Japanese (ja) (code: 'ja')\n" + std::string(60, '-') +
                        "\nProcessing total: 2 subtitle blocks...\n[1/2] One -> ja:One\n"));
  EXPECT_THAT(log, HasSubstr("DONE! Saved subtitle at: " + dir.file("sub/ep3_ja.srt") + "\n"));
  EXPECT_THAT(
      log, HasSubstr("\nkotrel-srt-translate: " + ep2 + ": No subtitle text could be translated."));
  EXPECT_THAT(log, ::testing::EndsWith("kotrel-srt-translate: 1 of 3 files failed: " + ep2 + "\n"));
  // In file order, each through its own job.
  EXPECT_LT(log.find(ep1), log.find(ep2));
  // Uses the header lines, since a path alone could also match in a later message or the summary.
  EXPECT_LT(log.find("Input : " + ep2), log.find("Input : " + ep3));
  // Three files, three translators: the failed file had its own as well.
  EXPECT_EQ(provider.script().created.size(), 3u);
}

// One GB18030 file is read three ways: detected, forced to US-ASCII and forced to UTF-8. A named
// encoding is binding, so bytes that do not fit it fail the file instead of falling back to the
// detection that worked in the first run.
TEST_F(CliRun, ReadsOtherEncodingsAndNamesARefusedFileOnce) {
  const std::string text = test::srt_of({"你好，我是中国人。", "今天天气很好，我们去散步吧。",
                                         "你最近身体怎么样？", "非常感谢你的帮助。"});
  const std::string in = dir.write("zh.srt", test::encode_as(text, "GB18030"));

  EXPECT_EQ(run({in}), EXIT_ALL_WRITTEN) << err.str();
  // The notice belongs between the dashed line and the block count, so the reader learns the
  // encoding before the first translated line.
  EXPECT_THAT(err.str(), HasSubstr(std::string(60, '-') +
                                   "\nInput is not UTF-8: read as GB18030 (detected).\n"
                                   "Processing total: 4 subtitle blocks...\n[1/4] 你好"));
  EXPECT_THAT(dir.read("zh_vi.srt"), StartsWith("1\n00:00:01,000 --> 00:00:01,900\nvi:你好"));

  EXPECT_EQ(run({"--encoding", "US-ASCII", in}), EXIT_JOB_FAILED);
  // The path stands inside the message, with no "file: " prefix before it as other job failures
  // have, so it is not named twice.
  EXPECT_THAT(err.str(),
              HasSubstr("\nkotrel-srt-translate: '" + in + "' is not valid US-ASCII text"));

  // A separate output name is needed for the check below, because zh_vi.srt already exists from
  // the first run.
  EXPECT_EQ(run({"--encoding", "utf-8", "-o", dir.file("strict.srt"), in}), EXIT_JOB_FAILED);
  EXPECT_THAT(err.str(), HasSubstr("\nkotrel-srt-translate: '" + in +
                                   "' is not valid UTF-8 text (invalid byte at offset "));
  EXPECT_FALSE(exists("strict.srt"));
}

TEST_F(CliRun, PassesTheTextRulesToTheJob) {
  // Returns each text unchanged, so every difference in the output comes from the text rules and
  // not from the fake's "vi:" prefix.
  provider.script().translate = [](const std::string&, const std::string& t) { return t; };
  // Holds something to change and something to keep: 2021 is written out in words, the three
  // spaces shrink to one, and the two-digit 25 stays as digits.
  const std::string in = dir.write("a.srt", cue(1, "Năm 2021   có 25 ngày"));
  EXPECT_EQ(run({"--num4", "--clean", in}), EXIT_ALL_WRITTEN) << err.str();
  EXPECT_EQ(dir.read("a_vi.srt"), cue(1, "Năm hai nghìn không trăm hai mươi mốt có 25 ngày"));
}

// Follows several options through one run: the media style turns a.en.srt into a.vi.srt, --source
// reaches the provider as the code en, and --bilingual puts the original under each translated
// line.
TEST_F(CliRun, PassesTheTranslationOptionsToTheJob) {
  const std::string in =
      dir.write("a.en.srt", cue(1, "Hello") + "\n" + cue(2, "and") + "\n" + cue(3, "bye."));
  EXPECT_EQ(run({"--source", "english", "--name-style", "media", "--bilingual", "--sentences", in}),
            EXIT_ALL_WRITTEN)
      << err.str();
  EXPECT_EQ(out.str(), dir.file("a.vi.srt") + "\n");
  // One sentence over three cues: sent as one text, its translation split back over them.
  EXPECT_EQ(provider.script().list_calls,
            (std::vector<std::vector<std::string>>{{"Hello and bye."}}));
  // The reply "vi:Hello and bye." is dealt out as "vi:Hello", "and" and "bye.", so each cue keeps
  // its own time and its own original.
  EXPECT_EQ(dir.read("a.vi.srt"),
            cue(1, "vi:Hello\nHello") + "\n" + cue(2, "and\nand") + "\n" + cue(3, "bye.\nbye."));
  ASSERT_EQ(provider.script().created.size(), 1u);
  EXPECT_EQ(provider.script().created[0], std::make_pair(std::string("en"), std::string("vi")));

  // A source language that is not known is a usage error, unlike an unlisted target code, which
  // can go through with a warning.
  EXPECT_EQ(run({"--source", "klingon", in}), EXIT_USAGE);
  EXPECT_EQ(err.str(),
            "kotrel-srt-translate: unknown source language 'klingon' (auto, or a "
            "language of --list-languages)\n" +
                HINT);
}

// The code goes to the provider exactly as typed, while the file name uses a reduced form: pt-BR
// gives the ending ptbr, in lower case and without the hyphen.
TEST_F(CliRun, SendsAnUnlistedCodeWithAWarning) {
  const std::string in = dir.write("a.srt", cue(1, "Hello"));
  EXPECT_EQ(run({"-t", "pt-BR", in}), EXIT_ALL_WRITTEN);
  EXPECT_THAT(err.str(),
              StartsWith("kotrel-srt-translate: warning: 'pt-BR' is not in the target-language "
                         "list; passing it to the translation service as given\n"));
  EXPECT_EQ(dir.read("a_ptbr.srt"), cue(1, "pt-BR:Hello"));
  ASSERT_EQ(provider.script().created.size(), 1u);
  EXPECT_EQ(provider.script().created[0].second, "pt-BR");
}

// The arguments are fine, so the status is that of a failed job and the hint about --help is
// absent. The exact comparison also shows that the message comes once and that no file header
// precedes it.
TEST_F(CliRun, FailsWithoutATranslationClient) {
  provider.script().available = false;
  const std::string in = dir.write("a.srt", cue(1, "Hello"));
  EXPECT_EQ(run({in}), EXIT_JOB_FAILED);
  EXPECT_EQ(err.str(),
            "kotrel-srt-translate: the translation client is not available in this build; "
            "nothing was translated\n");
  EXPECT_FALSE(exists("a_vi.srt"));
}

TEST_F(CliRun, ListsTheCatalogueAsTheWindowBuildsIt) {
  // Neither sorted nor consistently capitalised on purpose of the check: the listing must come out
  // ordered by label and with each word capitalised.
  provider.script().languages =
      LanguageList{{"vietnamese", "vi"}, {"chinese (simplified)", "zh-CN"}, {"English", "en"}};
  EXPECT_EQ(run({"--list-languages"}), EXIT_ALL_WRITTEN);
  // Three tab-separated columns: label, code and file-name ending. For Simplified Chinese the last
  // two differ, zh-CN against zhcn.
  EXPECT_EQ(out.str(),
            "Chinese (Simplified) (zh-CN)\tzh-CN\tzhcn\n"
            "English (en)\ten\ten\n"
            "Vietnamese (vi)\tvi\tvi\n");
  EXPECT_EQ(err.str(), "");

  // Without a client: the built-in table, in its own order.
  provider.script().available = false;
  EXPECT_EQ(run({"--list-languages"}), EXIT_ALL_WRITTEN);
  std::string expected;
  const TargetCatalogue fallback = fallback_target_languages();
  // The expected text is built from the fallback table itself, so adding a language there needs no
  // change here; only the first two rows are pinned below.
  for (const auto& e : fallback.entries())
    expected += e.label + "\t" + e.code + "\t" + e.suffix + "\n";
  EXPECT_EQ(out.str(), expected);
  EXPECT_THAT(out.str(), StartsWith("Vietnamese (vi)\tvi\tvi\nEnglish (en)\ten\ten\n"));
}

TEST_F(CliRun, HelpAndVersionGoToStandardOutput) {
  EXPECT_EQ(run({"--help"}), EXIT_ALL_WRITTEN);
  EXPECT_THAT(out.str(),
              StartsWith("Usage: kotrel-srt-translate [options] INPUT.srt|FOLDER [...]\n"));
  EXPECT_THAT(out.str(), HasSubstr("--list-languages"));
  EXPECT_EQ(run({"--version"}), EXIT_ALL_WRITTEN);
  EXPECT_EQ(out.str(), std::string("kotrel-srt-translate ") + KOTREL_VERSION + "\n");
  // Speaks for the --version run only, because run emptied the stream before it.
  EXPECT_EQ(err.str(), "");
}

// 21 cues: the second batch call fails, so the job logs a warning while a bar would be showing.
class CliQuiet : public CliRun {
 protected:
  void SetUp() override {
    std::string text;
    for (int i = 1; i <= 21; ++i)
      text += cue(i, i == 21 ? "Last" : "Line " + std::to_string(i)) + "\n";
    in = dir.write("a.srt", text);
    provider.script().failing_texts = {"Last"};
  }
  std::string in;
  // The clock stands still, so the elapsed time in the bar is 0:00 on any machine and the bar can
  // be compared as plain text.
  const CliContext terminal{.err_is_terminal = true,
                            .clock = [] { return std::chrono::steady_clock::time_point{}; }};
};

const std::string KEPT =
    "Warning: 1 of 21 subtitle blocks could not be translated and were kept in "
    "the original language.";

TEST_F(CliQuiet, QuietSaysOnlyWhichFileKeptBlocksUntranslated) {
  // No context is passed, so standard error does not count as a terminal and quiet mode draws no
  // bar; the warning about the kept block still appears.
  EXPECT_EQ(run({"-q", in}), EXIT_SOME_UNTRANSLATED);
  EXPECT_EQ(err.str(), "kotrel-srt-translate: " + in + ": " + KEPT + "\n");
  EXPECT_EQ(out.str(), dir.file("a_vi.srt") + "\n");
}

// The bar needs both --quiet and a terminal. Without --quiet the block lines show the progress,
// and a failed block appears as its original text on both sides of the arrow.
TEST_F(CliQuiet, TerminalWithoutQuietKeepsTheBlockLinesAndDrawsNoBar) {
  EXPECT_EQ(run({in}, terminal), EXIT_SOME_UNTRANSLATED);
  EXPECT_THAT(err.str(), HasSubstr("[20/21] Line 20 -> vi:Line 20\nBatch translate warning ("));
  EXPECT_THAT(err.str(), HasSubstr("[21/21] Last -> Last\n"));
  EXPECT_THAT(err.str(), Not(HasSubstr("\r")));
}

// Compares the raw character stream, carriage returns included, because the order of drawing,
// erasing and printing is what keeps the screen readable.
TEST_F(CliQuiet, QuietOnATerminalShowsABarThatMakesWayForOtherLinesAndIsErasedAtTheEnd) {
  const std::string in2 = dir.write("b.srt", cue(1, "Other"));
  EXPECT_EQ(run({"-q", in, in2}, terminal), EXIT_SOME_UNTRANSLATED);
  const std::string log = err.str();
  // 20 of 21 is 95.2 percent, shown as 95, and 20 * 20 / 21 gives 19 full cells out of 20. The
  // extra space before 95% makes this bar as wide as the one at 100%, so the later bar covers it
  // fully.
  const std::string bar20 = "a.srt (file 1/2) [" + std::string(19, '#') + ".]  95% (20/21) 0:00";
  const std::string bar21 = "a.srt (file 1/2) [" + std::string(20, '#') + "] 100% (21/21) 0:00";
  const std::string b_bar = "b.srt (file 2/2) [" + std::string(20, '#') + "] 100% (1/1) 0:00";
  // Erasing means going back to the line start, writing as many spaces as the bar has characters
  // and going back again, so that the next text starts in the first column.
  auto erased = [](const std::string& bar) { return "\r" + std::string(bar.size(), ' ') + "\r"; };
  // The bar makes way for the one line about the file and comes back below it; each file's bar
  // is erased when the file is done, so that only that line and the summary remain.
  EXPECT_THAT(
      log, HasSubstr("\r" + bar20 + "\r" + bar21 + erased(bar21) + "kotrel-srt-translate: " + in +
                     ": " + KEPT + "\n\r" + bar21 + erased(bar21) + "\r" + b_bar + erased(b_bar) +
                     "All 2 files translated.\n"));
  EXPECT_THAT(log, Not(HasSubstr("Batch translate warning")));
  EXPECT_THAT(log, Not(HasSubstr("Input :")));
  EXPECT_THAT(dir.read("a_vi.srt"), StartsWith(cue(1, "vi:Line 1")));
}

// The exit status says whether every file was written and fully translated.
TEST_F(CliRun, ExitStatusTellsWrittenUntranslatedAndFailedApart) {
  dir.write("good.srt", cue(1, "Hello"));
  dir.write("kept.srt", cue(1, "Hello") + "\n" + cue(2, "Refused"));
  dir.write("bad.srt", cue(1, "Refused"));
  provider.script().failing_texts = {"Refused"};
  struct Row {
    std::vector<std::string> inputs;
    int status;
  };
  // The rows go from best to worst outcome, and the worst file decides: one kept block turns the
  // whole run into EXIT_SOME_UNTRANSLATED, and a failed file outranks a kept block. good.srt is
  // run twice, so its second run replaces the first output.
  for (const Row& row :
       {Row{{"good.srt"}, EXIT_ALL_WRITTEN}, Row{{"good.srt", "kept.srt"}, EXIT_SOME_UNTRANSLATED},
        Row{{"kept.srt", "bad.srt"}, EXIT_JOB_FAILED}}) {
    std::vector<std::string> args;
    for (const auto& name : row.inputs) args.push_back(dir.file(name));
    EXPECT_EQ(run(args), row.status) << err.str();
  }
}

// Standard output carries the results: when it cannot be written, the run has failed.
TEST_F(CliRun, AFailedWriteToStandardOutputFailsTheRun) {
  const std::string in = dir.write("a.srt", cue(1, "Hello"));
  // With badbit set every insertion into the stream fails, which stands for a full disk or a
  // closed pipe.
  out.setstate(std::ios::badbit);
  // Calls run_cli directly and therefore passes the pause setting itself.
  EXPECT_EQ(run_cli({"--pause-ms", "0", in}, provider, out, err), EXIT_JOB_FAILED);
  EXPECT_THAT(err.str(), HasSubstr("kotrel-srt-translate: could not write to standard output\n"));
  EXPECT_TRUE(exists("a_vi.srt"));  // the file itself was written
  out.clear();
}

// On a terminal, control characters from subtitles, translations and file names are shown as
// escapes instead of reaching the terminal; into a file or a pipe the log is kept as it is.
TEST_F(CliRun, ControlCharactersAreEscapedOnATerminalOnly) {
  // Holds one of each kind: ESC, BEL, the C1 control U+009B in its two-byte UTF-8 form, and DEL.
  // The literal is split after \x9B because the following 2 would otherwise be read as a further
  // hex digit.
  const std::string nasty =
      "\x1B]0;owned\x07 \xC2\x9B"
      "2J red\x7F";
  const std::string in = dir.write("a\x1B[31m.srt", cue(1, nasty));
  const CliContext terminal{.err_is_terminal = true};
  EXPECT_EQ(run({"-o", dir.file("out.srt"), in}, terminal), EXIT_ALL_WRITTEN);
  EXPECT_THAT(err.str(), HasSubstr("[1/1] \\x1B]0;owned\\x07 \\u009B2J red\\x7F -> vi:\\x1B]0;"));
  // The file name goes through the same escaping as the subtitle text.
  EXPECT_THAT(err.str(), HasSubstr("Input : " + dir.path().string() + "/a\\x1B[31m.srt\n"));
  // Searches the whole log, so a raw ESC in a line not quoted above would fail as well.
  EXPECT_EQ(err.str().find('\x1B'), std::string::npos);
  EXPECT_EQ(dir.read("out.srt"), cue(1, "vi:" + nasty));  // the file keeps the text

  // The same input with no terminal in the context: the control bytes must now arrive unchanged.
  EXPECT_EQ(run({"-o", dir.file("out.srt"), in}), EXIT_ALL_WRITTEN);
  EXPECT_THAT(err.str(), HasSubstr("[1/1] " + nasty + " -> vi:" + nasty));
}

// Standard output on a terminal gets the log's escaping: here the subtitles of -o -, which the job
// writes to the process's own standard output (redirected to a file for the test).
TEST_F(CliRun, SubtitlesOnATerminalStandardOutputAreEscaped) {
  const std::string nasty =
      "\x1B[2J \xC2\x9B"
      "31m \x7F";
  const std::string in = dir.write("a.srt", cue(1, nasty));
  const std::string captured = dir.file("stdout.txt");
  // Points descriptor 1 at a file for the length of one run and then restores it. The member
  // stream out cannot catch this text, since the job writes to the process's real standard output.
  // Anything still buffered when run returns would go to the restored output and be missing from
  // the file.
  auto run_to_file = [&](bool terminal) {
    // Keeps a second descriptor for the real output; without it, the first dup2 would close the
    // only one known here.
    const int saved = ::dup(STDOUT_FILENO);
    // O_TRUNC lets the second call start from an empty file, so its result is not mixed with the
    // first.
    const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
    const int status = run({"-o", "-", in}, CliContext{.out_is_terminal = terminal});
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return status;
  };
  // ASSERT rather than EXPECT, since the captured text means little when the run itself failed.
  ASSERT_EQ(run_to_file(true), EXIT_ALL_WRITTEN) << err.str();
  EXPECT_EQ(dir.read(captured), cue(1, "vi:\\x1B[2J \\u009B31m \\x7F"));
  ASSERT_EQ(run_to_file(false), EXIT_ALL_WRITTEN) << err.str();
  EXPECT_EQ(dir.read(captured), cue(1, "vi:" + nasty));  // into a file or pipe, as it is
}

// A path is printed bare until it holds a control character other than a tab; then it is put in
// quotes, and its own quotes and backslashes are escaped so that the result stays unambiguous.
TEST(TerminalText, PathsWithControlCharactersArePrintedQuoted) {
  EXPECT_EQ(printable_path("/subs/movie_vi.srt"), "/subs/movie_vi.srt");
  EXPECT_EQ(printable_path("/subs/tab\there.srt"), "/subs/tab\there.srt");
  EXPECT_EQ(printable_path("/subs/two\nlines \"q\" \\.srt"),
            "\"/subs/two\\nlines \\\"q\\\" \\\\.srt\"");
  // U+0085 is the C1 control and gets escaped, while U+00A0, just above that range, is kept. The
  // literal is split before the b, which would otherwise count as a hex digit.
  EXPECT_EQ(printable_path("a\x1B\xC2\x85\xC2\xA0"
                           "b"),
            "\"a\\x1B\\u0085\xC2\xA0"
            "b\"");
  // escape_controls works on running text, so unlike printable_path it leaves the newline alone
  // and adds no quotes.
  EXPECT_EQ(escape_controls("Vi\xE1\xBB\x87t \xC2\xA0 ok\tand\n"),
            "Vi\xE1\xBB\x87t \xC2\xA0 ok\tand\n");
}

// A byte 0x80-0x9F outside a UTF-8 sequence is a C1 control to an 8-bit terminal; inside one
// (U+1EC7 ends in 0x87) it is text, also when the sequence is split between two writes.
TEST(TerminalText, StrayC1BytesAreEscapedContinuationBytesAreNot) {
  // Each pair is the input and its expected form. In the second, 0xA0 lies just past the C1 range
  // and stays. In the third, the first 0x87 completes a character and the next one stands alone,
  // so only that is escaped. In the last, a lone lead byte at the end is kept as it is.
  const std::pair<std::string, std::string> cases[] = {
      {"a\x9B[2J", "a\\x9B[2J"},
      {"\x85\x9F\xA0", "\\x85\\x9F\xA0"},
      {"\xE1\xBB\x87\x87", "\xE1\xBB\x87\\x87"},
      {"\xC3\x9B", "\xC3\x9B"},  // U+00DB
      {"\xC2\x9B\xC2", "\\u009B\xC2"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(escape_controls(text), shown) << shown;
  EXPECT_EQ(printable_path("/subs/a\x9B.srt"), "\"/subs/a\\x9B.srt\"");

  std::ostringstream target;
  {
    // Wraps the target's buffer, so what the stream writes is escaped on its way there. The inner
    // block ends the life of both objects before the result is read.
    ControlEscapingBuffer buffer(target.rdbuf());
    std::ostream stream(&buffer);
    // The first flush cuts U+1EC7 after two of its three bytes. The buffer has to remember the
    // open sequence, or the 0x87 at the start of the next write would be taken for a stray
    // control; the 0x9B after the space belongs to no sequence and is escaped.
    stream << "Vi\xE1\xBB" << std::flush << "\x87t \x9B" << std::flush;
  }
  EXPECT_EQ(target.str(), "Vi\xE1\xBB\x87t \\x9B");
}

}  // namespace
}  // namespace kotrel::cli
