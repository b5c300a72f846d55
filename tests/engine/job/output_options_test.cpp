// The job's output options through a scripted client: what is sent, what is written and logged
// with lines kept, with the original under the translation, with sentences joined over cues, and
// with a chosen source language.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job/srt_job.hpp"
#include "support/fake_client.hpp"
#include "support/temp_dir.hpp"
#include "support/written_text.hpp"

namespace kotrel {
namespace {

using test::FakeProvider;
using test::RecordingReporter;
using test::TempDir;
using ::testing::Contains;
using ::testing::ElementsAre;
using Calls = std::vector<std::vector<std::string>>;

// A cue of the given text starting at `start_s` seconds, lasting one second.
std::string cue(int number, int start_s, const std::string& text) {
  // Writes whole seconds as 00:MM:SS,000, so 61 becomes 00:01:01,000. The two-digit helper holds
  // for 0 to 99, and the hour is fixed at 00.
  auto stamp = [](int s) {
    const auto two = [](int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); };
    return "00:" + two(s / 60) + ":" + two(s % 60) + ",000";
  };
  return std::to_string(number) + "\n" + stamp(start_s) + " --> " + stamp(start_s + 1) + "\n" +
         text + "\n\n";
}

// Script settings such as translate and failing_texts stay in force from one run to the next
// within a test, while the output file, the reporter and the recorded batches start afresh with
// each run.
class OutputOptions : public ::testing::Test {
 protected:
  std::string run(const std::string& input, const JobOptions& opts,
                  const std::string& target = "vi") {
    const std::string in = dir.write("in.srt", input);
    const std::string out = dir.file("out.srt");
    // A file left by an earlier run would be returned as this run's output and hide a job that
    // wrote nothing.
    std::filesystem::remove(out);
    reporter = std::make_unique<RecordingReporter>();
    provider.script().list_calls.clear();
    run_task(in, out, target, opts, *reporter, provider,
             JobContext{.batch_pause = std::chrono::milliseconds(0)});
    return std::filesystem::exists(out) ? test::as_lf(dir.read(out)) : "<none>";
  }
  Calls sent() const { return provider.script().list_calls; }

  static JobOptions sentences() {
    JobOptions opts;
    opts.layout.sentences = true;
    return opts;
  }

  TempDir dir;
  FakeProvider provider;
  std::unique_ptr<RecordingReporter> reporter;
};

// Which consecutive cues are sent as one text.
TEST_F(OutputOptions, SentenceRuleJoinsCuesThatContinueOneSentence) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> texts;
  };
  // A cue lasts one second, so the pause is the next start minus the previous start minus one.
  // Starts 1 and 5 leave 3 s and keep the cues apart; starts 1 and 4 leave exactly 2 s, which
  // still joins them.
  const Case cases[] = {
      {"continued sentence",
       cue(1, 1, "I went to the") + cue(2, 2, "store yesterday.") + cue(3, 3, "Then home."),
       {"I went to the store yesterday.", "Then home."}},
      {"ended sentences",
       cue(1, 1, "Hello.") + cue(2, 2, "Who's there?\""),
       {"Hello.", "Who's there?\""}},
      {"pause over 2 s",
       cue(1, 1, "I went to the") + cue(2, 5, "store."),
       {"I went to the", "store."}},
      {"pause of 2 s", cue(1, 1, "I went to the") + cue(2, 4, "store."), {"I went to the store."}},
      {"tags",
       cue(1, 1, "<i>I went to the</i>") + cue(2, 2, "store."),
       {"I went to the", "store."}},
      {"at most five cues",
       cue(1, 1, "a") + cue(2, 2, "b") + cue(3, 3, "c") + cue(4, 4, "d") + cue(5, 5, "e") +
           cue(6, 6, "f"),
       {"a b c d e", "f"}},
      {"untimed block", "I went to the\n\n" + cue(2, 2, "store."), {"I went to the", "store."}},
      {"empty cue",
       cue(1, 1, "and") + "2\n00:00:02,000 --> 00:00:03,000\n\n" + cue(3, 3, "so."),
       {"and", "", "so."}},
      {"lines joined", cue(1, 1, "I went\nto the") + cue(2, 2, "store."), {"I went to the store."}},
  };
  for (const auto& c : cases) {
    run(c.input, sentences());
    EXPECT_EQ(sent(), Calls{c.texts}) << c.name;
  }
  // A cue of several lines keeps them, so it stands alone when lines are kept.
  JobOptions both = sentences();
  both.layout.keep_line_breaks = true;
  // The two-line cue goes out as two texts, while the one-line cues 2 and 3 are still joined into
  // one. All three texts share a single batch call.
  run(cue(1, 1, "I went\nto the") + cue(2, 2, "store") + cue(3, 3, "today."), both);
  EXPECT_EQ(sent(), (Calls{{"I went", "to the", "store today."}}));
}

TEST_F(OutputOptions, JoinedTranslationIsSplitBackOverItsCuesWithTheirTimings) {
  // Only the joined sentence gets a translation, and other texts come back unchanged. Cues sent
  // apart would therefore stay English in the output.
  provider.script().translate = [](const std::string&, const std::string& text) {
    return text == "I went to the store yesterday." ? "Hôm qua tôi đã đi đến cửa hàng." : text;
  };
  JobOptions opts = sentences();
  opts.text_rules.num2 = true;
  const std::string out = run(cue(1, 1, "I went to the") + cue(2, 2, "store yesterday."), opts);
  // The originals have 13 and 16 characters, so the first cue is due 13/29 of the translation. Of
  // its 31 characters that is about 14, where the blank after the fourth word lies.
  EXPECT_EQ(out,
            "1\n00:00:01,000 --> 00:00:02,000\nHôm qua tôi đã\n\n"
            "2\n00:00:02,000 --> 00:00:03,000\nđi đến cửa hàng.\n");
  EXPECT_THAT(reporter->logs(), Contains("[1/2] I went to the -> Hôm qua tôi đã"));
  EXPECT_THAT(reporter->logs(), Contains("[2/2] store yesterday. -> đi đến cửa hàng."));

  provider.script().translate = [](const std::string&, const std::string&) {
    return std::string("我昨天去了商店。");
  };
  // Chinese has no blanks to cut at, so the cut falls between characters: 13/29 of 8 is about 3.6,
  // which gives the first cue four.
  EXPECT_EQ(run(cue(1, 1, "I went to the") + cue(2, 2, "store yesterday."), sentences(), "zh-CN"),
            "1\n00:00:01,000 --> 00:00:02,000\n我昨天去\n\n"
            "2\n00:00:02,000 --> 00:00:03,000\n了商店。\n");
}

// A joined sentence that cannot be translated leaves each cue its own text, and counts per cue.
TEST_F(OutputOptions, UntranslatedJoinedSentenceKeepsEachCue) {
  // The joined text fails in the batch and again on its own, while the third cue gets through
  // alone. The warning counts cues, so it says 2 of 3 although just one of the two texts sent was
  // lost.
  provider.script().failing_texts = {"I went to the store."};
  const std::string out =
      run(cue(1, 1, "I went to the") + cue(2, 2, "store.") + cue(3, 3, "Bye."), sentences());
  EXPECT_EQ(out,
            "1\n00:00:01,000 --> 00:00:02,000\nI went to the\n\n"
            "2\n00:00:02,000 --> 00:00:03,000\nstore.\n\n"
            "3\n00:00:03,000 --> 00:00:04,000\nvi:Bye.\n");
  EXPECT_THAT(reporter->logs(), Contains(::testing::HasSubstr("Warning: 2 of 3")));
}

TEST_F(OutputOptions, KeptLineBreaksAndBilingualLayouts) {
  const std::string input =
      "1\n00:00:01,000 --> 00:00:02,000\n<i>- Are you  coming?\n- Not 25 tonight.</i>\n\n"
      "2\n00:00:03,000 --> 00:00:04,000\n{\\an8}Hi\n\n"
      "untimed line";
  struct Case {
    const char* name;
    LayoutOptions layout;
    std::string output;
    std::string log;
  };
  // With lines kept, each line is translated by itself and carries its own vi: mark; without, the
  // two lines become one text with one mark. Bilingual output repeats the original under the
  // translation with its tags, line break and double blank intact, but the block without a timing
  // line gets no second copy. The log shows a cue on one line, with blanks for its line breaks.
  const Case cases[] = {
      {"lines kept",
       {.keep_line_breaks = true},
       "1\n00:00:01,000 --> 00:00:02,000\n<i>vi:- Are you coming?\nvi:- Not hai mươi lăm "
       "tonight.</i>\n\n"
       "2\n00:00:03,000 --> 00:00:04,000\n{\\an8}vi:Hi\n\nvi:untimed line\n",
       "[1/3] <i>- Are you  coming? - Not 25 tonight.</i> -> <i>vi:- Are you coming? vi:- Not hai "
       "mươi lăm tonight.</i>"},
      {"bilingual",
       {.bilingual = true},
       "1\n00:00:01,000 --> 00:00:02,000\n<i>vi:- Are you coming? - Not hai mươi lăm tonight.</i>\n"
       "<i>- Are you  coming?\n- Not 25 tonight.</i>\n\n"
       "2\n00:00:03,000 --> 00:00:04,000\n{\\an8}vi:Hi\n{\\an8}Hi\n\nvi:untimed line\n",
       "[1/3] <i>- Are you  coming? - Not 25 tonight.</i> -> <i>vi:- Are you coming? - Not hai "
       "mươi lăm tonight.</i>"},
      {"both",
       {.keep_line_breaks = true, .bilingual = true},
       "1\n00:00:01,000 --> 00:00:02,000\n<i>vi:- Are you coming?\nvi:- Not hai mươi lăm "
       "tonight.</i>\n"
       "<i>- Are you  coming?\n- Not 25 tonight.</i>\n\n"
       "2\n00:00:03,000 --> 00:00:04,000\n{\\an8}vi:Hi\n{\\an8}Hi\n\nvi:untimed line\n",
       "[1/3] <i>- Are you  coming? - Not 25 tonight.</i> -> <i>vi:- Are you coming? vi:- Not hai "
       "mươi lăm tonight.</i>"},
  };
  for (const auto& c : cases) {
    JobOptions opts;
    opts.text_rules.num2 = true;
    opts.text_rules.clean = true;
    opts.layout = c.layout;
    EXPECT_EQ(run(input, opts), c.output) << c.name;
    EXPECT_THAT(reporter->logs(), Contains(c.log)) << c.name;
  }
  // Lines go out as texts of the same batch call.
  JobOptions lines;
  lines.layout.keep_line_breaks = true;
  // No text rules are set here, so the double blank is still there in what is sent. The tags at
  // the edges of a cue are already taken off.
  run(input, lines);
  EXPECT_EQ(sent(), (Calls{{"- Are you  coming?", "- Not 25 tonight.", "Hi", "untimed line"}}));
}

TEST_F(OutputOptions, BilingualShowsAnUntranslatedCueOnce) {
  provider.script().failing_texts = {"Bye"};
  JobOptions opts;
  opts.layout.bilingual = true;
  // Bye keeps its original text, so placing the original under it as well would show the same line
  // twice.
  EXPECT_EQ(
      run(cue(1, 1, "Hi") + cue(2, 2, "Bye"), opts),
      "1\n00:00:01,000 --> 00:00:02,000\nvi:Hi\nHi\n\n2\n00:00:02,000 --> 00:00:03,000\nBye\n");
}

TEST_F(OutputOptions, ChosenSourceLanguageCreatesTheClient) {
  JobOptions opts;
  opts.source_code = "ja";
  run(cue(1, 1, "こんにちは"), opts);
  // Each entry pairs the source with the target language. The size is asserted first because the
  // next line indexes the list.
  ASSERT_EQ(provider.script().created.size(), 1u);
  EXPECT_EQ(provider.script().created[0], std::make_pair(std::string("ja"), std::string("vi")));
}

}  // namespace
}  // namespace kotrel
