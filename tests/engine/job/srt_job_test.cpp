// The translation job through a scripted client: block cutting, batches, fallback, reports,
// writing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <stop_token>

#include "engine/cancellation.hpp"
#include "engine/job/srt_job.hpp"
#include "support/encoded_text.hpp"
#include "support/fake_client.hpp"
#include "support/lambda_client.hpp"
#include "support/temp_dir.hpp"
#include "support/written_text.hpp"

namespace kotrel {
namespace {

using test::FakeProvider;
using test::RecordingReporter;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string HYPHENS(60, '-');

// The reporter and the provider gather entries over all runs of a test, so a test that runs twice
// notes the old size or searches the whole list. run does not delete an existing out.srt; a test
// can put a file there first and see from the returned text that the job left it alone.
class SrtJobTest : public ::testing::Test {
 protected:
  // Runs a job on `input` (written to in.srt) and returns the output file's bytes ("<none>" when
  // no file was written).
  std::string run(const std::string& input, JobOptions opts = {}) {
    in_path = dir.write("in.srt", input);
    out_path = dir.file("out.srt");
    run_task(in_path, out_path, "vi", opts, reporter, provider,
             JobContext{.batch_pause = std::chrono::milliseconds(0)});
    return std::filesystem::exists(out_path) ? test::as_lf(dir.read(out_path)) : "<none>";
  }

  TempDir dir;
  FakeProvider provider;
  RecordingReporter reporter;
  std::string in_path, out_path;
};

TEST_F(SrtJobTest, TranslatesCuesAndReportsEveryStepInOrder) {
  std::string out = run(
      "1\n00:00:01,000 --> 00:00:02,000\nHello\nworld\n\n2\n00:00:03,000 --> 00:00:04,000\nBye\n");
  EXPECT_EQ(out,
            "1\n00:00:01,000 --> 00:00:02,000\nvi:Hello world\n\n"
            "2\n00:00:03,000 --> 00:00:04,000\nvi:Bye\n");
  // The whole sequence is fixed: the start line, then a log line and a progress report for each
  // cue, then the closing lines, the outcome and finish. The two lines of the first cue are joined
  // by a blank, both in the text sent and in the log.
  EXPECT_THAT(
      reporter.events(),
      ElementsAre("log:Processing total: 2 subtitle blocks...",
                  "log:[1/2] Hello world -> vi:Hello world", "prog:1/2", "log:[2/2] Bye -> vi:Bye",
                  "prog:2/2", "log:" + HYPHENS, "log:DONE! Saved subtitle at: " + out_path,
                  "done:" + out_path, "finish"));
  ASSERT_EQ(provider.script().created.size(), 1u);
  // With no source language chosen, the client is created with auto.
  EXPECT_EQ(provider.script().created[0], std::make_pair(std::string("auto"), std::string("vi")));
}

struct CutCase {
  const char* name;
  // Lets GoogleTest show a case by its name instead of dumping its strings with all their line
  // breaks.
  friend void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }
  std::string input;
  std::string output;
};

class BlockCutting : public SrtJobTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(BlockCutting, WritesExpectedFile) {
  EXPECT_EQ(run(GetParam().input), GetParam().output);
}

// Timing lines are expected back unchanged. Several tests give the same one to many cues, so the
// job must not depend on times that rise.
const std::string T1 = "00:00:01,000 --> 00:00:02,000";
const std::string T2 = "00:00:03,000 --> 00:00:04,000";

// Blocks are cut at two line feeds and written back with two between them. Four line feeds thus
// hold an empty block, and four come out again. With three, the odd one lands at the head of the
// next block and is dropped before a cue number. A cue without text is written as its header and
// an empty text line, which gives three line feeds before the next cue. The file ends in one line
// feed, even when the input was empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockCutting,
    ::testing::Values(CutCase{"EmptyFile", "", "\n"}, CutCase{"WhitespaceOnly", " \t\r\n \n", "\n"},
                      CutCase{"CrLfLikeLf", "1\r\n" + T1 + "\r\nA\r\n\r\n2\r\n" + T2 + "\r\nB\r\n",
                              "1\n" + T1 + "\nvi:A\n\n2\n" + T2 + "\nvi:B\n"},
                      CutCase{"LoneCr", "1\r" + T1 + "\rA\r\r2\r" + T2 + "\rB",
                              "1\n" + T1 + "\nvi:A\n\n2\n" + T2 + "\nvi:B\n"},
                      CutCase{"ByteOrderMarkStays",
                              "\xEF\xBB\xBF"
                              "1\n" +
                                  T1 + "\nA\n",
                              "\xEF\xBB\xBF"
                              "1\n" +
                                  T1 + "\nvi:A\n"},
                      CutCase{"ThreeLineFeedsLikeTwo", "1\n" + T1 + "\nA\n\n\n2\n" + T2 + "\nB",
                              "1\n" + T1 + "\nvi:A\n\n2\n" + T2 + "\nvi:B\n"},
                      CutCase{"FourLineFeedsGiveEmptyBlock",
                              "1\n" + T1 + "\nA\n\n\n\n2\n" + T2 + "\nB",
                              "1\n" + T1 + "\nvi:A\n\n\n\n2\n" + T2 + "\nvi:B\n"},
                      // A separator that holds only blanks must not merge the two cues.
                      CutCase{"BlankSeparatorLine", "1\n" + T1 + "\nA\n  \t\n2\n" + T2 + "\nB",
                              "1\n" + T1 + "\nvi:A\n\n2\n" + T2 + "\nvi:B\n"},
                      CutCase{"OneLineBlockLosesNothingButHeader", "just text\n\n2\n" + T2 + "\nB",
                              "vi:just text\n\n2\n" + T2 + "\nvi:B\n"},
                      CutCase{"CueWithoutText", "1\n" + T1 + "\n\n2\n" + T2 + "\nB",
                              "1\n" + T1 + "\n\n\n2\n" + T2 + "\nvi:B\n"},
                      CutCase{"ZeroWidthSpaceIsNoWhitespace",
                              "1\n" + T1 + "\nA\n\u200B\nB\n\n2\n" + T2 + "\nC",
                              "1\n" + T1 + "\nvi:A \u200B B\n\n2\n" + T2 + "\nvi:C\n"},
                      // Mended: a lost blank line, a cue without a number.
                      CutCase{"MissingBlankLine", "1\n" + T1 + "\nA\n2\n" + T2 + "\nB",
                              "1\n" + T1 + "\nvi:A\n\n2\n" + T2 + "\nvi:B\n"},
                      CutCase{"CueWithoutNumber", T1 + "\nA\nB\n\n2\n" + T2 + "\nC",
                              T1 + "\nvi:A B\n\n2\n" + T2 + "\nvi:C\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SrtJobTest, ThreeLineFeedsKeepAnLineFeedAtTheHeadOfAOneLineBlock) {
  run("1\n" + T1 + "\nA\n\n\nlonely");
  ASSERT_EQ(provider.script().list_calls.size(), 1u);
  // Here the block is a single line with no cue header, so the extra line feed is part of its text
  // and is sent along with it.
  EXPECT_THAT(provider.script().list_calls[0], ElementsAre("A", "\nlonely"));
}

TEST_F(SrtJobTest, BatchesOfTwentyWithRunningCount) {
  std::string input;
  for (int i = 1; i <= 21; ++i)
    input += std::to_string(i) + "\n" + T1 + "\nline " + std::to_string(i) + "\n\n";
  run(input);
  const auto& calls = provider.script().list_calls;
  // The 21 cues make one full batch and one of a single text. The blank line after the last cue
  // adds no block of its own.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].size(), 20u);
  EXPECT_THAT(calls[1], ElementsAre("line 21"));
  auto events = reporter.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "log:[21/21] line 21 -> vi:line 21"),
            events.end());
  // The running count goes on over the batches: 20 of 21 after the first, and 21 of 21 for the one
  // cue in the second.
  EXPECT_NE(std::find(events.begin(), events.end(), "prog:20/21"), events.end());
  EXPECT_EQ(events.back(), "finish");
}

TEST_F(SrtJobTest, FailedBatchFallsBackPerTextAndReportsUntranslatedCues) {
  // One failing text makes the whole batch fail. The three texts are then sent one by one, and
  // only this one is lost.
  provider.script().failing_texts = {"Bad 25"};
  std::string out = run("1\n" + T1 + "\nGood\n\n2\n" + T2 + "\nBad 25\n\n3\n" + T2 + "\nAlso good",
                        JobOptions{.text_rules = {.num2 = true}});
  // The untranslated cue is kept, with the rules applied.
  EXPECT_EQ(out, "1\n" + T1 + "\nvi:Good\n\n2\n" + T2 + "\nBad hai mươi lăm\n\n3\n" + T2 +
                     "\nvi:Also good\n");
  auto logs = reporter.logs();
  EXPECT_EQ(std::count_if(
                logs.begin(), logs.end(),
                [](const std::string& l) { return l.rfind("Batch translate warning (", 0) == 0; }),
            1);
  EXPECT_THAT(logs[1], HasSubstr("), falling back to line-by-line..."));
  // The warning stands third from the end, before the line of hyphens and the closing line.
  EXPECT_EQ(logs[logs.size() - 3],
            "Warning: 1 of 3 subtitle blocks could not be translated and were kept in the original "
            "language.");
  EXPECT_EQ(reporter.events()[reporter.events().size() - 2], "done:" + out_path);
}

// An answer is one line of the output: line breaks in it would add lines, or whole cues.
TEST_F(SrtJobTest, LineBreaksInATranslationBecomeBlanks) {
  // A carriage return with its line feed becomes one blank, not two, so the first answer reads a b
  // c d. The second answer holds a number and a timing line after an empty line, which a player
  // would take for a new cue.
  provider.script().translate = [](const std::string&, const std::string& text) {
    if (text == "A") return std::string("a\nb\r\nc\rd");
    return std::string("x\n\n999\n00:00:09,000 --> 00:00:10,000\ninjected");
  };
  const std::string out = run("1\n" + T1 + "\nA\n\n2\n" + T2 + "\nB\n");
  // Two line feeds in a row leave two blanks, since no text rule is on that would collapse them.
  EXPECT_EQ(out, "1\n" + T1 + "\na b c d\n\n2\n" + T2 +
                     "\nx  999 00:00:09,000 --> 00:00:10,000 injected\n");
  EXPECT_EQ(reporter.logs()[2], "[2/2] B -> x  999 00:00:09,000 --> 00:00:10,000 injected");
}

// An empty or blank answer for a text is no translation: the text is kept and counted, and a job
// whose every answer is blank fails instead of writing an emptied file.
TEST_F(SrtJobTest, EmptyTranslationCountsAsUntranslated) {
  provider.script().translate = [](const std::string&, const std::string& text) {
    if (text == "Kept") return std::string();
    // The no-break space and the ideographic space are not ASCII blanks, so a plain ASCII
    // whitespace check would accept this answer as a translation.
    if (text == "Blank") return std::string(" \t\xC2\xA0\xE3\x80\x80 ");  // NBSP, ideographic
    return "vi:" + text;
  };
  std::string out = run("1\n" + T1 + "\nKept\n\n2\n" + T2 + "\nB\n\n3\n" + T2 + "\nBlank\n");
  EXPECT_EQ(out, "1\n" + T1 + "\nKept\n\n2\n" + T2 + "\nvi:B\n\n3\n" + T2 + "\nBlank\n");
  EXPECT_THAT(reporter.logs(), ::testing::Contains("Warning: 2 of 3 subtitle blocks could not be "
                                                   "translated and were kept in the original "
                                                   "language."));

  provider.script().translate = [](const std::string&, const std::string&) {
    return std::string("  ");
  };
  // A second reporter and a new output name keep this run apart from the one above, whose events
  // and written file would otherwise blur the checks.
  RecordingReporter second;
  const std::string none = dir.file("none.srt");
  run_task(in_path, none, "vi", {}, second, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  EXPECT_FALSE(std::filesystem::exists(none));
  EXPECT_EQ(second.events()[second.events().size() - 2],
            "error:No subtitle text could be translated. Last error: the service returned an empty "
            "translation");
}

// A batch that a client answers without the service (from stored translations) is not followed
// by the pause that paces the service: with an hour's pause the job still ends.
TEST_F(SrtJobTest, NoPauseAfterABatchThatNeverReachedTheService) {
  test::ClientCalls from_store;
  from_store.last_call_reached_service = [] { return false; };
  const test::LambdaProvider local(from_store);
  in_path = dir.write("in.srt", "1\n" + T1 + "\nA\n");
  out_path = dir.file("out.srt");
  run_task(in_path, out_path, "vi", {}, reporter, local,
           JobContext{.batch_pause = std::chrono::hours(1)});
  // The text comes back without a mark because no translate function was set and this client then
  // returns texts unchanged. The job still counts that as a translation and writes the file.
  EXPECT_EQ(test::as_lf(dir.read(out_path)), "1\n" + T1 + "\nA\n");
}

TEST_F(SrtJobTest, ShortResultListIsTreatedAsAFailedBatch) {
  // Pairing by position would silently drop the second cue. One by one the client works.
  test::ClientCalls short_answer;
  // One answer for two texts. The job compares the counts before it uses the list, so even this
  // one answer is thrown away and both cues are asked for again.
  short_answer.translate_list = [](const std::vector<std::string>&) {
    return std::vector<std::string>{"only"};
  };
  short_answer.translate_text = [](const std::string& t) { return "one:" + t; };
  const test::LambdaProvider short_provider(short_answer);
  in_path = dir.write("in.srt", "1\n" + T1 + "\nA\n\n2\n" + T2 + "\nB");
  out_path = dir.file("out.srt");
  run_task(in_path, out_path, "vi", {}, reporter, short_provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  // Both texts carry the mark of the single calls, and the word from the short list appears
  // nowhere.
  EXPECT_EQ(test::as_lf(dir.read(out_path)), "1\n" + T1 + "\none:A\n\n2\n" + T2 + "\none:B\n");
  EXPECT_THAT(reporter.logs()[1], HasSubstr("returned 1 translations for 2 texts"));
}

TEST_F(SrtJobTest, NothingTranslatedFailsAndWritesNothing) {
  dir.write("out.srt", "previous");
  provider.script().fail_every_list = true;
  provider.script().fail_every_text = true;
  // The input holds a cue without text and an empty block besides A and C. The file written
  // beforehand shows that a job in which nothing was translated does not touch an existing output.
  std::string out = run("1\n" + T1 + "\nA\n\n2\n" + T2 + "\n\n\n\n3\n" + T2 + "\nC");
  EXPECT_EQ(out, "previous");
  auto events = reporter.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_THAT(events[events.size() - 2], HasSubstr("error:No subtitle text could be translated"));
  // The error quotes the last failure, which belongs to C, the last text tried.
  EXPECT_THAT(events[events.size() - 2], HasSubstr("fake: cannot translate 'C'"));
  EXPECT_EQ(events.back(), "finish");
  // Empty cue texts are never sent one by one.
  EXPECT_THAT(provider.script().text_calls, ElementsAre("A", "C"));
}

TEST_F(SrtJobTest, EmptyInputWithFailingServiceStillSucceeds) {
  provider.script().fail_every_list = true;
  // There is no text that could have been lost, so a failing service is not an error here and the
  // file is written with its single line feed.
  EXPECT_EQ(run(""), "\n");
  EXPECT_TRUE(provider.script().text_calls.empty());
  EXPECT_EQ(reporter.events()[reporter.events().size() - 2], "done:" + out_path);
}

TEST_F(SrtJobTest, UnreadableInputFailsBeforeTheStartLine) {
  dir.write("out.srt", "previous");
  // In the first input the byte C3 opens a two-byte UTF-8 sequence, but a blank follows it, so the
  // text is not valid UTF-8. The second is readable text without a single timing line.
  for (const std::string& input : {"1\n" + T1 + "\nXin chào \xC3 Việt Nam đẹp lắm",
                                   std::string("Just a letter.\n\nNo times at all.")}) {
    SCOPED_TRACE(input);
    const std::size_t before = reporter.events().size();
    EXPECT_EQ(run(input), "previous");
    auto events = reporter.events();
    // Two events, the error and the finish report, mean that the input was refused before the
    // start line was logged and before a client was needed.
    ASSERT_EQ(events.size(), before + 2);
    EXPECT_THAT(events[before], ::testing::StartsWith("error:'" + in_path + "' is not "));
    EXPECT_EQ(events[before + 1], "finish");
  }
}

TEST_F(SrtJobTest, InputInAnotherEncodingIsNamedBeforeTheStartLineAndWrittenAsUtf8) {
  const std::string text = test::srt_of({"Привет, как дела?", "Сегодня прекрасная погода.",
                                         "Я не знаю, что сказать.", "Спасибо за помощь."});
  std::string out = run(test::encode_as(text, "windows-1251"));
  std::string expected = test::srt_of({"vi:Привет, как дела?", "vi:Сегодня прекрасная погода.",
                                       "vi:Я не знаю, что сказать.", "vi:Спасибо за помощь."});
  expected.pop_back();  // the written file ends in one line feed
  EXPECT_EQ(out, expected);
  auto logs = reporter.logs();
  ASSERT_GE(logs.size(), 2u);
  // The encoding is named before the start line, so a user sees a wrong detection ahead of the cue
  // lines.
  EXPECT_EQ(logs[0], "Input is not UTF-8: read as windows-1251 (detected).");
  EXPECT_EQ(logs[1], "Processing total: 4 subtitle blocks...");

  std::size_t before = reporter.logs().size();
  // The two leading bytes are the little-endian UTF-16 mark, which settles the encoding without
  // detection.
  run("\xFF\xFE" + test::encode_as("1\n" + T1 + "\nXin chào\n", "UTF-16LE"));
  EXPECT_EQ(reporter.logs().at(before), "Input is not UTF-8: read as UTF-16LE (byte-order mark).");

  before = reporter.logs().size();
  run(test::encode_as(text, "windows-1251"), JobOptions{.input_encoding = "cp1251"});
  // A requested encoding is reported under the name the caller gave, cp1251, and not as the
  // windows-1251 that detection reports for the same bytes.
  EXPECT_EQ(reporter.logs().at(before), "Input is not UTF-8: read as cp1251 (as requested).");
}

TEST_F(SrtJobTest, IrregularBlocksAreNamedInOneWarningBeforeTheClosingLines) {
  // One regular cue comes first because a file without any timing line is refused as a whole.
  std::string input = "1\n" + T1 + "\nA\n\n";
  for (int i = 0; i < 12; ++i) input += "odd " + std::to_string(i) + "\nsecond\nthird\n\n";
  // Every line of such a block is text; only a bare cue number at its head stays as it is.
  EXPECT_THAT(run(input), HasSubstr("\n\nvi:odd 0 second third\n\n"));
  auto logs = reporter.logs();
  // The odd blocks are numbers 2 to 13. The warning lists the first ten and sums up 12 and 13 as 2
  // more, so its length stays bounded.
  ASSERT_GE(logs.size(), 4u);
  EXPECT_EQ(logs[logs.size() - 3],
            "Warning: blocks 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 and 2 more have no timing line; they "
            "were translated as text (a cue number at their head was kept).");
  EXPECT_EQ(logs[logs.size() - 2], HYPHENS);

  // Block 4 starts with the bare number 47, which stays on its own line untranslated while the two
  // lines after it are joined. Block 2 has no number, so all of it is text.
  EXPECT_EQ(run("1\n" + T1 + "\nA\n\nCredits\nStudio\n\n3\n" + T2 + "\nB\n\n47\nw\nv"),
            "1\n" + T1 + "\nvi:A\n\nvi:Credits Studio\n\n3\n" + T2 + "\nvi:B\n\n47\nvi:w v\n");
  EXPECT_THAT(reporter.logs(),
              ::testing::Contains("Warning: blocks 2 and 4 have no timing line; they were "
                                  "translated as text (a cue number at their head was kept)."));
}

TEST_F(SrtJobTest, EdgeTagsStayOutOfTheTranslationAndTagsOutOfTheRules) {
  // A service that respaces and recases tags, as the live one does.
  provider.script().translate = [](const std::string&, const std::string& t) {
    std::string out = "vi:" + t;
    // The search goes on from the same place after each replacement. It ends because the
    // replacement does not contain the text searched for.
    for (auto at = out.find("<b>"); at != std::string::npos; at = out.find("<b>", at))
      out.replace(at, 3, "< B >");
    return out;
  };
  std::string out =
      run("1\n" + T1 + "\n{\\an8}<i>Go 12 <b>now</b>\nor <font size=12>never</font></i>",
          JobOptions{.text_rules = {.num2 = true}});
  // The tags that enclose the whole cue are held back and put round the translation afterwards.
  // Tags inside the text are sent, since the service has to place them.
  EXPECT_THAT(provider.script().list_calls[0],
              ElementsAre("Go 12 <b>now</b> or <font size=12>never</font>"));
  // The respaced tag is back in its original form. The number rule spells out the 12 in the text
  // but leaves the 12 inside the font tag, where words would break the attribute.
  EXPECT_EQ(out, "1\n" + T1 +
                     "\n{\\an8}<i>vi:Go mười hai <b>now</b> or <font size=12>never</font></i>\n");
  EXPECT_EQ(reporter.logs()[1],
            "[1/1] {\\an8}<i>Go 12 <b>now</b> or <font size=12>never</font></i> -> "
            "{\\an8}<i>vi:Go mười hai <b>now</b> or <font size=12>never</font></i>");
}

TEST_F(SrtJobTest, ClientCreationFailureEndsTheJob) {
  provider.script().fail_create = true;
  EXPECT_EQ(run("1\n" + T1 + "\nA"), "<none>");
  // The client is created after the input was read and counted, so the start line comes before the
  // error.
  EXPECT_THAT(reporter.events(), ElementsAre("log:Processing total: 1 subtitle blocks...",
                                             "error:fake: cannot create client", "finish"));
}

TEST_F(SrtJobTest, InputFolderFails) {
  std::filesystem::create_directory(dir.file("folder.srt"));
  // Calls the job directly, because run would write a regular file as the input.
  run_task(dir.file("folder.srt"), dir.file("out.srt"), "vi", {}, reporter, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  auto events = reporter.events();
  // Just the error and the finish report: the input is read before the start line is logged.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_THAT(events[0], HasSubstr("error:Could not read"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.srt")));
}

TEST_F(SrtJobTest, CreatesMissingOutputFoldersAndRelativePaths) {
  in_path = dir.write("in.srt", "1\n" + T1 + "\nA");
  std::string nested = dir.file("a/b/c/out.srt");
  run_task(in_path, nested, "vi", {}, reporter, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  EXPECT_EQ(test::as_lf(dir.read(nested)), "1\n" + T1 + "\nvi:A\n");

  auto cwd = std::filesystem::current_path();
  // A bare file name has no folder part, so there is no folder to create, and the file must land
  // in the working folder.
  std::filesystem::current_path(dir.path());
  run_task(in_path, "bare.srt", "vi", {}, reporter, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  // The working folder belongs to the whole process, so it is put back before other tests use
  // relative paths.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(test::as_lf(dir.read("bare.srt")), "1\n" + T1 + "\nvi:A\n");
}

TEST_F(SrtJobTest, OutputEqualToInputReplacesItKeepingPermissions) {
  in_path = dir.write("same.srt", "1\n" + T1 + "\nA");
#ifndef _WIN32
  ::chmod(in_path.c_str(), 0640);
#endif
  // Input and output are the same file, so the input must be read completely before the output
  // replaces it.
  run_task(in_path, in_path, "vi", {}, reporter, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  EXPECT_EQ(test::as_lf(dir.read(in_path)), "1\n" + T1 + "\nvi:A\n");
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(::stat(in_path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds. A newly created replacement would
  // get its mode from the umask, so 0640 has to be carried over from the old file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif
  // Only the file itself is left: no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Not on Windows: a symbolic link there is not followed (and making one takes a privilege); its
// own cases (attributes, read-only files) are in the platform layer's tests.
#ifndef _WIN32
TEST_F(SrtJobTest, SymlinkedOutputReplacesTheTargetAndKeepsTheLink) {
  in_path = dir.write("in.srt", "1\n" + T1 + "\nA");
  std::string real = dir.write("real.srt", "old");
  std::filesystem::create_symlink(real, dir.file("link.srt"));
  run_task(in_path, dir.file("link.srt"), "vi", {}, reporter, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  // Renaming a finished file onto the link's own path would replace the link and leave the old
  // target as it was, so the job has to resolve the link first.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.srt")));
  EXPECT_EQ(test::as_lf(dir.read(real)), "1\n" + T1 + "\nvi:A\n");
}

#endif

TEST_F(SrtJobTest, OutputThatIsAFolderFailsAndLeavesNoTemporaryFile) {
  std::filesystem::create_directory(dir.file("taken"));
  in_path = dir.write("in.srt", "1\n" + T1 + "\nA");
  run_task(in_path, dir.file("taken"), "vi", {}, reporter, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  auto events = reporter.events();
  EXPECT_THAT(events[events.size() - 2], HasSubstr("error:Could not write"));
  // The two entries left are the input file and the folder itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);
}

TEST_F(SrtJobTest, RulesApplyToEveryTranslatedText) {
  // Returns each text unchanged, so every difference in the output comes from the text rules: the
  // numbers spelled out and the double blank reduced to one.
  provider.script().translate = [](const std::string&, const std::string& t) { return t; };
  std::string out = run("1\n" + T1 + "\nNăm 2021 có  365 ngày, 12 tháng",
                        JobOptions{.text_rules = {true, true, true, true}});
  EXPECT_EQ(out,
            "1\n" + T1 +
                "\nNăm hai nghìn không trăm hai mươi mốt có ba trăm sáu mươi lăm ngày, mười hai "
                "tháng\n");
}

// A stop requested while a batch is being translated, before the job starts, or surfacing from
// the client as Cancelled: the job writes nothing, leaves no temporary file and an existing output
// as it was, and reports Cancelled once, then Finished.
class CancelledJob : public SrtJobTest {
 protected:
  // Thirty cues make a batch of 20 and one of 10, which leaves a pause and a second batch for the
  // stop to prevent. The existing output lets the checks tell an untouched file from a rewritten
  // one.
  void SetUp() override {
    std::string input;
    for (int i = 1; i <= 30; ++i)
      input += std::to_string(i) + "\n" + T1 + "\nline " + std::to_string(i) + "\n\n";
    in_path = dir.write("in.srt", input);
    out_path = dir.write("out.srt", "previous\n");
  }
  void run_with(std::stop_token stop) {
    // Uses a real pause, not a recorded one, because the stop has to be noticed while the job
    // waits.
    run_task(in_path, out_path, "vi", {}, reporter, provider,
             JobContext{.batch_pause = std::chrono::milliseconds(50), .stop = stop});
  }
  void expect_cancelled() {
    auto events = reporter.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "cancelled");
    EXPECT_EQ(events.back(), "finish");
    for (const auto& e : events) {
      EXPECT_EQ(e.rfind("done:", 0), std::string::npos) << e;
      EXPECT_EQ(e.rfind("error:", 0), std::string::npos) << e;
    }
    EXPECT_EQ(dir.read(out_path), "previous\n");
    // An empty directory iterator marks the end. The two files expected are the input and the old
    // output.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "temporary file left";
  }
  std::stop_source source;
};

TEST_F(CancelledJob, StopDuringTheFirstBatchEndsInThePause) {
  provider.script().translate = [this](const std::string& target, const std::string& text) {
    // The first text of the batch already asks for the stop, and asking again for the later ones
    // has no effect. The batch still runs to its end, so its 20 cues are logged before the pause
    // sees the request.
    source.request_stop();
    return target + ":" + text;
  };
  run_with(source.get_token());
  expect_cancelled();
  EXPECT_EQ(provider.script().list_calls.size(), 1u);  // the second batch is never sent
  EXPECT_THAT(reporter.logs(), ::testing::Contains(HasSubstr("[20/30]")));
}

TEST_F(CancelledJob, StopBeforeTheJobSendsNothing) {
  source.request_stop();
  run_with(source.get_token());
  expect_cancelled();
  // The token is checked before the first batch, not just in the pauses between batches.
  EXPECT_TRUE(provider.script().list_calls.empty());
}

TEST_F(CancelledJob, CancelledFromTheClientIsNoFailedBatch) {
  provider.script().translate = [](const std::string&, const std::string&) -> std::string {
    // The stop token is never triggered here, so the exception alone has to end the job. Treated
    // as an ordinary failure, it would start the line-by-line fallback.
    throw Cancelled();
  };
  run_with(source.get_token());
  expect_cancelled();
  EXPECT_TRUE(provider.script().text_calls.empty());  // no per-text fallback
  for (const auto& line : reporter.logs())
    EXPECT_EQ(line.find("Batch translate warning"), std::string::npos);
}

// A front end whose handling of the success report throws must not also get a failure report.
TEST_F(SrtJobTest, ExactlyOneOutcomeWhenTheReporterThrowsOnDone) {
  class ThrowingOnDone : public RecordingReporter {
   public:
    void done_cb(const std::string& out_file) override {
      // Records the success first and throws afterwards, so the outcome has already been delivered
      // when the job sees the exception.
      RecordingReporter::done_cb(out_file);
      throw std::runtime_error("the window is gone");
    }
  } throwing;
  in_path = dir.write("in.srt", "1\n" + T1 + "\nA\n");
  out_path = dir.file("out.srt");
  run_task(in_path, out_path, "vi", {}, throwing, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  const auto events = throwing.events();
  // The job must swallow the exception without a failure report, and the finish report must still
  // come last.
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.rfind("error:", 0) == 0; }),
            0);
  EXPECT_EQ(events.back(), "finish");
}

}  // namespace
}  // namespace kotrel
