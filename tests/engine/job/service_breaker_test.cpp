// The job against a service that is down or refusing it, through the scripted client: when it
// stops calling, what it says, what it writes; and how it slows down after rate limits.
#include "engine/job/service_breaker.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "engine/job/batch_pacing.hpp"
#include "engine/job/srt_job.hpp"
#include "support/error_of.hpp"
#include "support/fake_client.hpp"
#include "support/numbered_cues.hpp"
#include "support/temp_dir.hpp"
#include "support/written_text.hpp"

namespace kotrel {

// GoogleTest shows a failure kind as it is spelled, in test names and messages.
static void PrintTo(FailureKind kind, std::ostream* out) {
  // Each case returns, so the number at the end is printed only for a value without a case.
  // Leaving out a default label lets compilers warn when a new kind is added. The function stands
  // outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup, which
  // does not follow the using-directive of an unnamed namespace.
  switch (kind) {
    case FailureKind::other:
      *out << "other";
      return;
    case FailureKind::unreachable:
      *out << "unreachable";
      return;
    case FailureKind::timed_out:
      *out << "timed_out";
      return;
    case FailureKind::overloaded:
      *out << "overloaded";
      return;
    case FailureKind::refusing:
      *out << "refusing";
      return;
    case FailureKind::rejected:
      *out << "rejected";
      return;
    case FailureKind::bad_answer:
      *out << "bad_answer";
      return;
    case FailureKind::unreadable:
      *out << "unreadable";
      return;
    case FailureKind::blocked:
      *out << "blocked";
      return;
    case FailureKind::exhausted:
      *out << "exhausted";
      return;
  }
  *out << static_cast<int>(kind);
}

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using test::FakeProvider;
using test::numbered_cues;
using test::RecordingReporter;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Searching backwards from position 0 can match only at the start of a line, so a prefix that
// appears later in the text does not count.
long count_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// The reporter and the recorded pauses are not reset by run, so a test that compares whole lists
// should run one job only.
class BreakerJob : public ::testing::Test {
 protected:
  // Runs a job and returns the output ("<none>" when nothing was written).
  std::string run(const std::string& input) {
    const std::string in = dir.write("in.srt", input);
    out_path = dir.file("out.srt");
    JobContext context;
    context.batch_pause = 300ms;
    // Replaces the real wait by a record, so the 300 ms pauses cost no time and their exact
    // lengths and order can be compared.
    context.pause = [this](milliseconds d) { pauses.push_back(d); };
    run_task(in, out_path, "vi", {}, reporter, provider, context);
    return std::filesystem::exists(out_path) ? test::as_lf(dir.read(out_path)) : "<none>";
  }
  // The last event is the finish report, so the one before it tells how the job ended. With fewer
  // than two events the result is empty.
  std::string outcome() const {
    auto events = reporter.events();
    return events.size() >= 2 ? events[events.size() - 2] : "";
  }

  TempDir dir;
  FakeProvider provider;
  RecordingReporter reporter;
  std::vector<milliseconds> pauses;
  std::string out_path;
};

class ServiceFailures : public BreakerJob, public ::testing::WithParamInterface<FailureKind> {};

TEST_P(ServiceFailures, StopTheCallsAfterFiveInARow) {
  {
    auto& script = provider.script();
    // Batches and single texts both have to fail: one success in between would start the count of
    // failures again.
    script.fail_every_list = script.fail_every_text = true;
    script.failure_kind = GetParam();

    EXPECT_EQ(run(numbered_cues(100)), "<none>");

    // One batch call, one call for each of its first four texts, then nothing more.
    EXPECT_EQ(script.list_calls.size(), 1u);
    // The failed batch is the first of the five failures, so four single texts are enough to reach
    // the limit and the fifth text is not tried.
    EXPECT_THAT(script.text_calls, ElementsAre("Line 1", "Line 2", "Line 3", "Line 4"));
    // Only between the single calls, once one has failed: none paces a service given up.
    EXPECT_EQ(pauses, (std::vector<milliseconds>{300ms, 300ms, 300ms}));
    const auto logs = reporter.logs();
    EXPECT_EQ(count_starting(logs, "Stopped sending to the translation service"), 1);
    EXPECT_THAT(logs, testing::Contains(
                          "Stopped sending to the translation service after 5 failed calls in a "
                          "row; the remaining subtitle blocks keep their original text. Last "
                          "error: fake: cannot translate 'Line 4'"));
    // Cue lines start with their number in brackets, and the 96 cues whose text was not tried
    // alone get one too.
    EXPECT_EQ(count_starting(logs, "["), 100) << "every cue is still reported";
    EXPECT_EQ(outcome(),
              "error:No subtitle text could be translated. Last error: fake: cannot "
              "translate 'Line 4'");
  }
}

TEST_F(BreakerJob, AClientWithNoWayLeftStopsTheCallsAtOnce) {
  auto& script = provider.script();
  script.fail_every_list = true;
  // This kind does not wait for five failures: the first failed batch ends the calls, so there is
  // no fallback to single texts and the last error reported is that of the batch.
  script.failure_kind = FailureKind::exhausted;
  EXPECT_EQ(run(numbered_cues(100)), "<none>");
  EXPECT_EQ(script.list_calls.size(), 1u);
  EXPECT_TRUE(script.text_calls.empty());
  EXPECT_THAT(reporter.logs(),
              testing::Contains("Stopped sending to the translation service after 1 failed call; "
                                "the remaining subtitle blocks keep their original text. Last "
                                "error: fake: batch refused"));
}

// The service refuses every batch and texts of an odd length: one bad text costs one cue, and
// after three failed batches whose texts passed one by one, no more batches are sent.
TEST_F(BreakerJob, OneBadTextCostsOneCueAndFailingBatchesStop) {
  auto& script = provider.script();
  script.fail_every_list = true;
  script.failure_kind = FailureKind::overloaded;
  script.translate = [](const std::string& target, const std::string& text) {
    // Skips the five characters of "Line " to read the number, so the texts must have that form.
    // Numbers ending in 7 fail, which makes 10 of the 100 cues.
    if (std::stoi(text.substr(5)) % 10 == 7)
      throw test::scripted_failure("bad", FailureKind::overloaded);
    return target + ":" + text;
  };
  const std::string out = run(numbered_cues(100));
  EXPECT_THAT(out, HasSubstr("\nLine 7\n"));
  EXPECT_THAT(out, HasSubstr("\nvi:Line 8\n"));
  EXPECT_THAT(out, HasSubstr("\nLine 97\n"));
  EXPECT_THAT(out, HasSubstr("\nvi:Line 100\n"));
  // Three batches cover cues 1 to 60, and cues 61 to 100 go straight out as single texts. Each of
  // the 100 texts is sent alone exactly once. The breaker stays quiet because the texts that pass
  // between the failures keep resetting its count.
  EXPECT_EQ(script.list_calls.size(), 3u);
  EXPECT_EQ(script.text_calls.size(), 100u);
  const auto logs = reporter.logs();
  EXPECT_EQ(count_starting(logs, "Batch translate warning"), 3);
  EXPECT_THAT(logs, testing::Contains("Batch requests failed 3 times in a row while single texts "
                                      "passed: sending one text per request for the rest of the "
                                      "job."));
  EXPECT_THAT(logs, testing::Contains("Warning: 10 of 100 subtitle blocks could not be translated "
                                      "and were kept in the original language."));
  EXPECT_EQ(count_starting(logs, "Stopped sending"), 0);
  EXPECT_EQ(outcome(), "done:" + out_path);
}

// Timed-out and exhausted failures have tests of their own, since they stop the job after a
// different number and mix of calls.
INSTANTIATE_TEST_SUITE_P(Kinds, ServiceFailures,
                         ::testing::Values(FailureKind::unreachable, FailureKind::overloaded,
                                           FailureKind::refusing),
                         [](const auto& info) {
                           // GoogleTest needs a unique name for each value, made of letters,
                           // digits and underscores, which the spelled kinds satisfy.
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

TEST_F(BreakerJob, WhatWasTranslatedBeforeIsWrittenWithTheWarning) {
  // The service goes down in the second batch.
  provider.script().translate = [](const std::string& target, const std::string& text) {
    const int n = std::stoi(text.substr(5));
    // The batch call runs through this function too, so the second batch fails as a whole, and
    // then texts 21 to 24 fail one by one. That makes five failures in a row, and the third batch
    // is not sent.
    if (n > 20) throw test::scripted_failure("down", FailureKind::unreachable);
    return target + ":" + text;
  };
  const std::string out = run(numbered_cues(60));
  EXPECT_THAT(out, HasSubstr("\nvi:Line 20\n"));
  EXPECT_THAT(out, HasSubstr("\nLine 21\n"));
  EXPECT_THAT(out, HasSubstr("\nLine 60\n"));
  EXPECT_EQ(provider.script().list_calls.size(), 2u);
  EXPECT_EQ(provider.script().text_calls.size(), 4u);
  // After the first batch, and between the single calls once one had failed.
  EXPECT_EQ(pauses, (std::vector<milliseconds>{300ms, 300ms, 300ms, 300ms}));
  const auto logs = reporter.logs();
  EXPECT_EQ(count_starting(logs, "Stopped sending"), 1);
  // Counts cues 21 to 60, including the 36 that were not tried alone. Twenty translated cues are
  // enough for the job to end as done and write its file.
  EXPECT_THAT(logs, testing::Contains("Warning: 40 of 60 subtitle blocks could not be translated "
                                      "and were kept in the original language."));
  EXPECT_EQ(outcome(), "done:" + out_path);
}

// A text the service refuses, an answer it cannot parse: every text is still tried.
class OtherFailures : public BreakerJob, public ::testing::WithParamInterface<FailureKind> {};

// These failures do not count towards the limit. The 45 cues make batches of 20, 20 and 5, and
// after each failed batch all its texts are tried.
TEST_P(OtherFailures, NeverStopTheCalls) {
  provider.script().fail_every_list = provider.script().fail_every_text = true;
  provider.script().failure_kind = GetParam();
  run(numbered_cues(45));
  EXPECT_EQ(provider.script().list_calls.size(), 3u);
  EXPECT_EQ(provider.script().text_calls.size(), 45u);
  EXPECT_EQ(count_starting(reporter.logs(), "Stopped sending"), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OtherFailures,
                         ::testing::Values(FailureKind::rejected, FailureKind::bad_answer,
                                           FailureKind::other),
                         [](const auto& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

TEST_F(BreakerJob, ServiceFailuresWithSuccessesBetweenThemNeverStopTheCalls) {
  // The count starts again after each success.
  provider.script().failing_texts = {"Line 2", "Line 22", "Line 42"};
  provider.script().failure_kind = FailureKind::overloaded;
  const std::string out = run(numbered_cues(60));
  EXPECT_EQ(provider.script().list_calls.size(), 3u);
  EXPECT_EQ(provider.script().text_calls.size(), 60u);
  EXPECT_EQ(count_starting(reporter.logs(), "Stopped sending"), 0);
  EXPECT_THAT(out, HasSubstr("\nLine 42\n"));
  EXPECT_THAT(out, HasSubstr("\nvi:Line 43\n"));
}

TEST_F(BreakerJob, ATimedOutBatchIsNotSentAgainTextByText) {
  provider.script().fail_every_list = true;
  provider.script().failure_kind = FailureKind::timed_out;
  EXPECT_EQ(run(numbered_cues(100)), "<none>");
  // Five batch calls that time out, no call per text, and nothing after them.
  EXPECT_EQ(provider.script().list_calls.size(), 5u);
  EXPECT_TRUE(provider.script().text_calls.empty());
  const auto logs = reporter.logs();
  // The first log line is the start line, so the warning of the first batch comes second.
  EXPECT_EQ(logs[1],
            "Batch translate warning (fake: batch refused), not retried line by line: "
            "the service did not answer in time.");
  // The fifth failure is logged as the stop itself and not as a warning, and no pause follows it.
  // Five calls therefore give four warnings and four pauses.
  EXPECT_EQ(count_starting(logs, "Batch translate warning"), 4);
  EXPECT_EQ(count_starting(logs, "Stopped sending"), 1);
  EXPECT_EQ(pauses, std::vector<milliseconds>(4, 300ms));
}

TEST(ServiceBreaker, CountsOnlyServiceFailuresInARowAndTripsOnce) {
  // With a limit of two, the rejected text and the garbled answer neither add to the count nor
  // reset it. The unreadable answer is thus the second failure and trips the breaker. The call
  // that trips it is the one that returns true, which lets the caller log the stop once.
  ServiceBreaker breaker(2);
  EXPECT_FALSE(breaker.record_failure(FailureKind::overloaded, "first"));
  EXPECT_FALSE(breaker.record_failure(FailureKind::rejected, "a text"));
  EXPECT_FALSE(breaker.record_failure(FailureKind::bad_answer, "garbled"));
  EXPECT_EQ(breaker.failures_in_a_row(), 1);
  EXPECT_TRUE(breaker.record_failure(FailureKind::unreadable, "second"));
  EXPECT_TRUE(breaker.tripped());
  EXPECT_EQ(breaker.last_failure(), "second");
  EXPECT_FALSE(breaker.record_failure(FailureKind::unreachable, "third")) << "reported once";
  breaker.record_success();
  EXPECT_TRUE(breaker.tripped()) << "for the rest of the job";
}

TEST_F(BreakerJob, RateLimitsDoubleThePauseUpToFiveSecondsAndAreLoggedOnce) {
  // Batches 1, 3, 4, 5, 6 and 7 (of 9) meet a 429 that a retry got past.
  provider.script().rate_limited_list_calls = {0, 2, 3, 4, 5, 6};
  const std::string out = run(numbered_cues(180));
  EXPECT_THAT(out, HasSubstr("\nvi:Line 180\n"));
  EXPECT_EQ(pauses, (std::vector<milliseconds>{600ms, 600ms, 1200ms, 2400ms, 4800ms, 5000ms, 5000ms,
                                               5000ms, 5000ms}));
  const auto logs = reporter.logs();
  EXPECT_EQ(count_starting(logs, "The translation service is limiting requests"), 1);
  // The start line and the 20 cue lines of the first batch come before it, which puts it at index
  // 21.
  EXPECT_EQ(logs[21],
            "The translation service is limiting requests (HTTP 429): pausing 600 ms "
            "after each batch from now on, doubling after each further limit up to "
            "5000 ms.");
}

TEST(BatchPacing, DoublesFromTheGivenPauseNeverShortensIt) {
  BatchPacing from_zero(0ms);  // a job run without pauses still slows down
  // The argument is a running total, so the same 1 passed again means no new limit. Doubling a
  // pause of zero would leave it at zero, yet the first step gives 600 ms, as it does from 300 ms.
  EXPECT_TRUE(from_zero.after_batch(1));
  EXPECT_EQ(from_zero.pause(), 600ms);
  EXPECT_FALSE(from_zero.after_batch(1)) << "no new limit";
  EXPECT_EQ(from_zero.pause(), 600ms);

  BatchPacing long_pause(8000ms);  // already above the cap: kept
  // Applying the 5000 ms cap here would shorten the pause, just when the service asks for fewer
  // requests.
  EXPECT_FALSE(long_pause.after_batch(3));
  EXPECT_EQ(long_pause.pause(), 8000ms);
}

}  // namespace
}  // namespace kotrel
