// Whole jobs through the translation memory around the scripted client: what a repeated,
// changed, failed or interrupted job sends, and what it writes and logs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stop_token>

#include "engine/job/srt_job.hpp"
#include "memory/memory_client.hpp"
#include "support/fake_client.hpp"
#include "support/temp_dir.hpp"
#include "support/written_text.hpp"

namespace kotrel {
namespace {

using std::chrono::milliseconds;
using test::FakeProvider;
using test::RecordingReporter;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// `cues` blocks, "Line N" (every fifth one "Year 2021, line N", which --num4 changes).
std::string make_srt(int cues) {
  // The number in each text makes every cue's text different, so no cue can be answered by another
  // one's translation. The times are the same throughout, as these tests are about the texts.
  std::string out;
  for (int i = 1; i <= cues; ++i) {
    const std::string n = std::to_string(i);
    out += n + "\n00:00:01,000 --> 00:00:02,000\n" +
           (i % 5 == 0 ? "Year 2021, line " + n : "Line " + n) + "\n\n";
  }
  return out;
}

// An entry of list_calls is one batch as the scripted client received it, so its size counts the
// batches and its entries show which texts were sent. text_calls holds the texts sent one at a
// time.
struct JobRun {
  std::string output;  // "<none>" when nothing was written
  std::vector<std::string> logs;
  std::vector<std::vector<std::string>> list_calls;
  std::vector<std::string> text_calls;
};

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and
// without stored translations. Within a test, all runs share the store, the scripted client and
// its script.
class MemoryJob : public ::testing::Test {
 protected:
  MemoryJob() {
    options.file = dir.file("cache/translations.sqlite3");
    provider = std::make_shared<memory::MemoryProvider>(fake, options);
  }

  // Runs one job through the given provider and returns what that job alone sent, logged and
  // wrote. Passing *fake instead of the memory's provider gives the reference run without a
  // memory. Only the recorded calls are cleared: failures or a translate function set in the
  // script stay in force until the test resets them.
  JobRun run(const TranslationClientProvider& through, const std::string& input,
             JobOptions opts = {}, const std::string& target = "vi", std::stop_token stop = {}) {
    {
      // The lock ends with this block. If it were still held during run_task, a client call that
      // takes the same mutex would wait for it forever.
      std::lock_guard lock(script().mutex);
      script().list_calls.clear();
      script().text_calls.clear();
    }
    const std::string in = dir.write("in.srt", input);
    const std::string out = dir.file("out.srt");
    std::filesystem::remove(out);
    RecordingReporter reporter;
    run_task(in, out, target, opts, reporter, through,
             JobContext{.batch_pause = milliseconds(0), .stop = stop});
    // Held until the return value is built, so both call lists are copied under the mutex.
    std::lock_guard lock(script().mutex);
    return JobRun{std::filesystem::exists(out) ? test::as_lf(dir.read(out)) : "<none>",
                  reporter.logs(), script().list_calls, script().text_calls};
  }

  JobRun run(const std::string& input, JobOptions opts = {}, const std::string& target = "vi") {
    return run(*provider, input, opts, target);
  }

  test::FakeScript& script() { return fake->script(); }

  // Members are destroyed in reverse order, so the folder declared first goes last, after the
  // provider whose store file lies in it.
  TempDir dir;
  std::shared_ptr<FakeProvider> fake = std::make_shared<FakeProvider>();
  memory::StoreOptions options;
  std::shared_ptr<memory::MemoryProvider> provider;
};

// What is sent decides what may be reused: a chosen source language keeps its translations apart,
// and a sentence joined over cues is a text of its own.
TEST_F(MemoryJob, AnotherSourceLanguageOrJoinedSentenceIsSentAgain) {
  using Calls = std::vector<std::vector<std::string>>;
  const std::string input =
      "1\n00:00:01,000 --> 00:00:02,000\nI went to the\n\n"
      "2\n00:00:02,500 --> 00:00:04,000\nstore yesterday.\n";
  EXPECT_EQ(run(input).list_calls, (Calls{{"I went to the", "store yesterday."}}));
  JobOptions from_japanese;
  from_japanese.source_code = "ja";
  EXPECT_EQ(run(input, from_japanese).list_calls, (Calls{{"I went to the", "store yesterday."}}));
  EXPECT_THAT(run(input, from_japanese).list_calls, IsEmpty());
  JobOptions sentences;
  sentences.layout.sentences = true;
  const JobRun joined = run(input, sentences);
  EXPECT_EQ(joined.list_calls, (Calls{{"I went to the store yesterday."}}));
  const JobRun again = run(input, sentences);
  EXPECT_THAT(again.list_calls, IsEmpty());
  EXPECT_EQ(again.output, joined.output);
}

TEST_F(MemoryJob, ASecondRunSendsNothingAndWritesTheSameFileAndLog) {
  const std::string input = make_srt(45);
  const JobRun first = run(input);
  // A batch holds 20 texts, so 45 cues make three calls: 20, 20 and 5.
  EXPECT_EQ(first.list_calls.size(), 3u);

  const JobRun second = run(input);
  EXPECT_THAT(second.list_calls, IsEmpty());
  EXPECT_THAT(second.text_calls, IsEmpty());
  EXPECT_EQ(second.output, first.output);
  EXPECT_EQ(second.logs, first.logs);

  // Other options, the same texts: nothing is sent, and the file is what a run without the
  // memory writes.
  const JobOptions num4{.text_rules = {.num4 = true, .clean = true}};
  // The store was filled without these options. That nothing is sent now shows that they do not
  // take part in deciding whether a stored translation fits.
  const JobRun changed = run(input, num4);
  EXPECT_THAT(changed.list_calls, IsEmpty());
  const JobRun reference = run(*fake, input, num4);
  EXPECT_EQ(reference.list_calls.size(), 3u);
  EXPECT_EQ(changed.output, reference.output);
  EXPECT_EQ(changed.logs, reference.logs);
  // Guards the comparisons above: they would also hold if the options had no effect. The "Year
  // 2021" cues make sure there is something to change.
  EXPECT_NE(changed.output, first.output);
}

TEST_F(MemoryJob, ABatchSendsOnlyTheTextsNotKnownAndSaysWhetherItReachedTheService) {
  auto client = provider->create("auto", "vi", {});
  EXPECT_EQ(client->translate_list({"a", "b"}), (std::vector<std::string>{"vi:a", "vi:b"}));
  EXPECT_TRUE(client->last_call_reached_service());

  script().list_calls.clear();
  // The known "a" and "b" are filled in at their own places, while the rest goes out as one call
  // in its original order. The empty text travels along because a call is needed anyway.
  EXPECT_EQ(client->translate_list({"x", "a", "", "y", "b"}),
            (std::vector<std::string>{"vi:x", "vi:a", "", "vi:y", "vi:b"}));
  EXPECT_THAT(script().list_calls, ElementsAre(ElementsAre("x", "", "y")));
  EXPECT_TRUE(client->last_call_reached_service());

  script().list_calls.clear();
  // An empty text alone is no reason for a call: "y" and "a" are known by now, so "" is answered
  // with "" and the service is not reached.
  EXPECT_EQ(client->translate_list({"y", "", "a"}), (std::vector<std::string>{"vi:y", "", "vi:a"}));
  EXPECT_THAT(script().list_calls, IsEmpty());
  EXPECT_FALSE(client->last_call_reached_service());

  // The one-text call of the job's fallback answers from the memory too, and keeps what it gets.
  EXPECT_EQ(client->translate_text("b"), "vi:b");
  // "b" was stored by a list call and answers a one-text call here; "z" below goes the other way.
  // Both kinds of call share the same stored translations.
  EXPECT_FALSE(client->last_call_reached_service());
  EXPECT_EQ(client->translate_text("z"), "vi:z");
  EXPECT_TRUE(client->last_call_reached_service());
  EXPECT_THAT(script().text_calls, ElementsAre("z"));
  EXPECT_EQ(client->translate_list({"z"}), std::vector<std::string>{"vi:z"});
  EXPECT_FALSE(client->last_call_reached_service());
  EXPECT_THAT(client->take_notices(), IsEmpty());
}

// Rate limits met behind the memory still slow the job down: the pacing sees the service's count.
TEST_F(MemoryJob, RateLimitsOfTheServiceReachTheJobsPacing) {
  script().rate_limited_list_calls = {0};
  const JobRun first = run(make_srt(25));
  EXPECT_THAT(first.logs, ::testing::Contains(::testing::StartsWith(
                              "The translation service is limiting requests (HTTP 429)")));
}

TEST_F(MemoryJob, AnotherTargetOrServiceIsNotAnsweredFromTheMemory) {
  const std::string input = make_srt(25);
  run(input);
  // 25 cues make two batches, 20 and 5, and both are sent again for the new target.
  EXPECT_EQ(run(input, {}, "ja").list_calls.size(), 2u);
  {
    std::lock_guard lock(script().mutex);
    // The provider already exists at this point, so the new name takes effect only if it is read
    // after the provider's construction.
    script().service = "another-service";
  }
  EXPECT_EQ(run(input).list_calls.size(), 2u);
  EXPECT_THAT(run(input).list_calls, IsEmpty());
}

struct FailureCase {
  const char* name;
  // GoogleTest finds this function by argument-dependent lookup and prints the case's name in its
  // messages instead of the raw bytes of the struct.
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
  std::function<void(test::FakeScript&)> fail;
  // The texts that the next run, with a working service, sends again.
  std::vector<std::string> sent_again;
};

class FailedTranslations : public MemoryJob, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedTranslations, AreNotKept) {
  const std::string input = make_srt(3);
  GetParam().fail(script());
  run(input);
  // Undoes every switch that a case's fail function may have set, so that the second run meets a
  // working service. A new case that changes another field of the script needs its reset here too.
  script().failing_texts.clear();
  script().fail_every_list = script().fail_every_text = false;
  script().translate = nullptr;

  const JobRun again = run(input);
  // Three texts fit in one batch, so one call must hold exactly the texts that were not kept.
  ASSERT_EQ(again.list_calls.size(), 1u);
  EXPECT_EQ(again.list_calls[0], GetParam().sent_again);
  EXPECT_EQ(again.output, run(*fake, input).output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedTranslations,
    ::testing::Values(
        // The batch fails; the fallback translates two of the three texts one at a time.
        FailureCase{
            "OneTextFails", [](test::FakeScript& s) { s.failing_texts = {"Line 2"}; }, {"Line 2"}},
        FailureCase{"EmptyAnswer",
                    [](test::FakeScript& s) {
                      s.translate = [](const std::string& target, const std::string& text) {
                        // The call itself succeeds and only this answer is empty, so the other two
                        // texts of the same batch must still be kept.
                        return text == "Line 1" ? std::string() : target + ":" + text;
                      };
                    },
                    {"Line 1"}},
        FailureCase{"BlankAnswer",
                    [](test::FakeScript& s) {
                      s.translate = [](const std::string& target, const std::string& text) {
                        // Blank goes beyond ASCII: the answer is a space, an ideographic space
                        // (U+3000) and a newline.
                        return text == "Line 3" ? std::string(" \u3000\n") : target + ":" + text;
                      };
                    },
                    {"Line 3"}},
        FailureCase{"ServiceDown",
                    [](test::FakeScript& s) { s.fail_every_list = s.fail_every_text = true; },
                    {"Line 1", "Line 2", "Line 3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryJob, AMemoryBeyondItsSizeLimitSaysOnceThatItDropsTranslations) {
  memory::StoreOptions small = options;
  // The notice expected below writes these 4 * 1024 bytes as "4 kB", so the two change together.
  small.max_bytes = 4 * 1024;  // less than an empty store: every batch drops what it can
  const memory::MemoryProvider full(fake, small);
  const std::string input = make_srt(45);
  const JobRun r = run(full, input);
  // Dropping stored translations must not cost the job anything: it sends its three batches and
  // writes the same file as without a memory.
  EXPECT_EQ(r.list_calls.size(), 3u);
  EXPECT_EQ(r.output, run(*fake, input).output);
  EXPECT_EQ(std::count(r.logs.begin(), r.logs.end(),
                       "Translation memory: it has grown beyond its limit of 4 kB; the "
                       "translations used least recently are being dropped."),
            1);
}

TEST_F(MemoryJob, AnInterruptedJobStartedAgainSendsOnlyWhatWasLeft) {
  const std::string input = make_srt(100);
  std::stop_source stop;
  // The user stops the job while its third batch is with the service.
  script().translate = [&stop](const std::string& target, const std::string& text) {
    if (text == "Line 41") stop.request_stop();
    return target + ":" + text;
  };
  const JobRun interrupted = run(*provider, input, {}, "vi", stop.get_token());
  EXPECT_EQ(interrupted.output, "<none>");
  EXPECT_EQ(interrupted.list_calls.size(), 3u);

  script().translate = nullptr;
  const JobRun resumed = run(input);
  ASSERT_EQ(resumed.list_calls.size(), 2u);
  // The third batch was answered after the stop request and still kept. That leaves 61 to 80 and
  // 81 to 100, the two calls expected above.
  EXPECT_EQ(resumed.list_calls[0].front(), "Line 61");
  EXPECT_EQ(resumed.output, run(*fake, input).output);
}

}  // namespace
}  // namespace kotrel
