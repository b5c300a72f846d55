// Whole jobs through the real Google client and the keyless endpoint chain, against the fake that
// blocks gtx as Google does a network it suspects: which endpoint each request goes to, the log
// line of a switch, the rest shared by later jobs, and the failures that stay with one text.
#include "engine/translation/google/endpoint_chain.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job/srt_job.hpp"
#include "engine/translation/google/google_client.hpp"
#include "support/fake_client.hpp"
#include "support/fake_server.hpp"
#include "support/numbered_cues.hpp"
#include "support/temp_dir.hpp"

namespace kotrel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using test::Block;
using test::DictShape;
using test::FakeServer;
using test::Fault;
using test::numbered_cues;
using ::testing::Contains;
using ::testing::HasSubstr;

struct Job {
  std::string output;  // "<none>" when nothing was written
  std::vector<std::string> logs;
  // Taken from the second-to-last event recorded, such as "done:" with the output path or "error:"
  // with the message; empty when fewer than two events came.
  std::string outcome;
};

// GoogleTest builds a new fixture for each test, so server, clock, resting endpoints and wait
// total start afresh there, while several run() calls inside one test share them.
class ChainJob : public ::testing::Test {
 protected:
  // The rest reads the time through this lambda, so time passes for it only when a test moves now.
  // The lambda holds this, so the rest must not be used after the fixture is gone.
  ChainJob() : rest(std::make_shared<google::EndpointRest>([this] { return now; })) {}

  // Each call makes a new client provider but hands it the same rest, which is how a block met by
  // one job is known to the next.
  Job run(const std::string& input, const std::string& api_key = "") {
    GoogleClientOptions o;
    o.base_url = server.base_url();
    o.api_key = api_key;
    // Adds up the client's waits instead of sleeping; the sum runs on over all jobs of a test.
    o.sleep = [this](milliseconds d) { waits += d; };
    o.endpoint_rest = rest;
    const std::string in = dir.write("in.srt", input);
    const std::string out = dir.file("out.srt");
    // Every run() in a test uses the same paths, so a file left by an earlier job would hide that
    // this one wrote nothing.
    std::filesystem::remove(out);
    test::RecordingReporter reporter;
    JobContext context;
    context.pause = [](milliseconds) {};
    run_task(in, out, "vi", {}, reporter, GoogleClientProvider(o), context);
    Job job;
    job.output = std::filesystem::exists(out) ? dir.read(out) : "<none>";
    job.logs = reporter.logs();
    const auto events = reporter.events();
    job.outcome = events.size() >= 2 ? events[events.size() - 2] : "";
    return job;
  }

  // Requests per client: {gtx, dict-chrome-ex}, and those of client at in `at_requests`; cleared
  // after counting.
  std::pair<std::size_t, std::size_t> requests_per_client() {
    // Call this before reading at_requests, which it fills as a side effect. Whole value lists are
    // compared, so a request with no client parameter, or with two, is in none of the counts.
    std::pair<std::size_t, std::size_t> counts;
    at_requests = 0;
    for (const auto& r : server.requests()) {
      const auto client = r.values("client");
      if (client == std::vector<std::string>{"gtx"}) ++counts.first;
      if (client == std::vector<std::string>{"dict-chrome-ex"}) ++counts.second;
      if (client == std::vector<std::string>{"at"}) ++at_requests;
    }
    server.clear_requests();
    return counts;
  }

  std::string switch_line() const {
    return "The translation server at " + server.base_url().substr(7) +
           " is blocking requests from this network (client gtx); continuing with client "
           "dict-chrome-ex.";
  }

  FakeServer server;
  test::TempDir dir;
  std::chrono::steady_clock::time_point now{};
  std::shared_ptr<google::EndpointRest> rest;
  milliseconds waits{0};
  std::size_t at_requests = 0;
};

// Counts lines, not matches: a switch line naming two clients counts once. Case matters.
long count_with(const std::vector<std::string>& lines, const std::string& part) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The counts in these tests fit batches of 20 cues: 45 cues go out as 20, 20 and 5, three
// requests.
TEST_F(ChainJob, AHealthyGtxIsTheOnlyEndpointUsed) {
  const Job job = run(numbered_cues(45));
  EXPECT_EQ(job.outcome, "done:" + dir.file("out.srt"));
  EXPECT_EQ(requests_per_client(), std::make_pair(std::size_t{3}, std::size_t{0}));
  EXPECT_EQ(count_with(job.logs, "client"), 0);
}

class BlockedGtx : public ChainJob, public ::testing::WithParamInterface<Block> {};

TEST_P(BlockedGtx, TheJobGoesOnWithDictChromeExAfterOneRequest) {
  const std::string healthy = run(numbered_cues(100)).output;
  // A fresh rest and an empty request list keep the baseline job above from influencing the
  // blocked one.
  rest = std::make_shared<google::EndpointRest>([this] { return now; });
  server.clear_requests();
  server.block_client("gtx", GetParam());

  const Job job = run(numbered_cues(100));
  // The batch that gtx refused must be sent again through dict-chrome-ex; if it were lost, its
  // cues would differ from the healthy run.
  EXPECT_EQ(job.output, healthy);
  EXPECT_EQ(job.outcome, "done:" + dir.file("out.srt"));
  // One blocked gtx request, never retried; then five batches, the first one the list's proof.
  EXPECT_EQ(requests_per_client(), std::make_pair(std::size_t{1}, std::size_t{5}));
  EXPECT_EQ(waits, 0ms);
  EXPECT_THAT(job.logs, Contains(switch_line()));
  EXPECT_EQ(count_with(job.logs, "client"), 1);
  EXPECT_EQ(count_with(job.logs, "Batch translate warning"), 0);
  EXPECT_EQ(count_with(job.logs, "limiting requests"), 0) << "a block is no rate limit";
}

// GoogleTest accepts only unique suffixes of letters, digits and underscores here, so each Block
// value must print in that form.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockedGtx,
                         ::testing::Values(Block::captcha, Block::sorry_redirect,
                                           Block::captcha_503),
                         [](const auto& info) { return testing::PrintToString(info.param); });

TEST_F(ChainJob, LaterJobsStartPastARestingEndpointUntilItsRestIsOver) {
  server.block_client("gtx");
  run(numbered_cues(20));
  EXPECT_EQ(requests_per_client(), std::make_pair(std::size_t{1}, std::size_t{1}));

  // One second short of the full rest, gtx must still be passed over without a request. The clock
  // stands still during run(), so the step counts from the block itself.
  now += google::ENDPOINT_REST - 1s;
  Job later = run(numbered_cues(20));
  EXPECT_EQ(requests_per_client(), std::make_pair(std::size_t{0}, std::size_t{1}));
  EXPECT_THAT(later.logs, Contains("Client gtx was blocked or down less than 10 minutes ago; "
                                   "starting with client dict-chrome-ex."));

  // Exactly ENDPOINT_REST has now gone by since the block, and that already ends the rest; the
  // second job, which did not ask gtx, has not prolonged it.
  now += 1s;  // gtx is asked again, once
  later = run(numbered_cues(20));
  EXPECT_EQ(requests_per_client(), std::make_pair(std::size_t{1}, std::size_t{1}));
  EXPECT_THAT(later.logs, Contains(switch_line()));
}

TEST_F(ChainJob, ClientAIsTheLastWayLeft) {
  server.block_client("gtx");
  server.block_client("dict-chrome-ex", Block::sorry_redirect);
  const Job job = run(numbered_cues(45));
  // Cue 45 is in the last batch, so its translation shows that client at carried the job to the
  // end.
  EXPECT_THAT(job.output, HasSubstr("\nvi:LINE 45\n"));
  EXPECT_EQ(requests_per_client(), std::make_pair(std::size_t{1}, std::size_t{1}));
  EXPECT_EQ(at_requests, 3u);
  EXPECT_THAT(job.logs, Contains(HasSubstr("(client dict-chrome-ex); continuing with client at.")));
}

TEST_F(ChainJob, EverythingBlockedEndsAtOnceWritesNothingAndSaysWhatHelps) {
  server.block_client("*");
  // 2000 cues would make 100 batches, yet three requests, one for each client, must be enough to
  // end the job.
  const Job job = run(numbered_cues(2000));
  EXPECT_EQ(job.output, "<none>");
  EXPECT_EQ(requests_per_client(), std::make_pair(std::size_t{1}, std::size_t{1}));
  EXPECT_EQ(at_requests, 1u);
  EXPECT_EQ(waits, 0ms);
  EXPECT_EQ(job.outcome,
            "error:No subtitle text could be translated. Last error: The translation server at " +
                server.base_url().substr(7) +
                " is blocking requests from this network (clients gtx, dict-chrome-ex, at). Wait a "
                "while (such a block lasts minutes to hours), try another network, or set "
                "KOTREL_GOOGLE_API_KEY to use the official Cloud Translation API.");
}

TEST_F(ChainJob, WithAKeyTheCloudApiAloneIsUsed) {
  server.block_client("*");
  const Job job = run(numbered_cues(45), "test-key-5ecret");
  EXPECT_EQ(job.outcome, "done:" + dir.file("out.srt"));
  EXPECT_EQ(requests_per_client(), std::make_pair(std::size_t{0}, std::size_t{0}));
  EXPECT_EQ(server.request_count(), 0u) << "requests were counted and cleared above";
}

// dict-chrome-ex's lists are used once one is answered text for text; otherwise one per text.
TEST_F(ChainJob, DictChromeExListsAreUsedOnlyWhenAnsweredTextForText) {
  struct Case {
    DictShape shape;
    std::size_t dict_requests;  // for 60 cues
  };
  // With usable lists, 60 cues take 60 / 20 = 3 requests. With first_only one list is spent
  // finding out, then each text goes alone: 1 + 60 = 61.
  for (const Case c : {Case{DictShape::strings, 3}, Case{DictShape::pairs, 3},
                       Case{DictShape::flat_pair, 3}, Case{DictShape::first_only, 61}}) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    // Otherwise the first case would leave gtx resting and the next ones would start past it.
    rest = std::make_shared<google::EndpointRest>([this] { return now; });
    server.set_dict_shape(c.shape);
    server.block_client("gtx");
    const Job job = run(numbered_cues(60));
    EXPECT_THAT(job.output, HasSubstr("\nvi:LINE 1\n"));
    EXPECT_THAT(job.output, HasSubstr("\nvi:LINE 60\n"));
    EXPECT_EQ(requests_per_client().second, c.dict_requests);
  }
}

// The service refuses batches (HTTP 500) and single texts of an odd length: the first text of
// ten is one of them.
TEST_F(ChainJob, OneBadTextCostsOneCueNotTheFile) {
  server.fail_lists_and_odd_texts(true, true);
  std::string input = "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n";
  for (int i = 2; i <= 10; ++i)
    input += std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\nLine " + std::to_string(i - 1) +
             "\n\n";
  const Job job = run(input);
  EXPECT_EQ(job.outcome, "done:" + dir.file("out.srt"));
  EXPECT_THAT(job.output, HasSubstr("\nHello\n"));
  EXPECT_THAT(job.output, HasSubstr("\nvi:LINE 9\n"));
  EXPECT_THAT(job.logs, Contains("Warning: 1 of 10 subtitle blocks could not be translated and "
                                 "were kept in the original language."));
  EXPECT_EQ(requests_per_client().second, 0u) << "gtx stays: it answers single texts";
}

TEST_F(ChainJob, BatchesThatKeepFailingAreRetriedOnceThenNoLongerSent) {
  server.fail_lists_and_odd_texts(true, false);
  const Job job = run(numbered_cues(100));
  EXPECT_EQ(job.outcome, "done:" + dir.file("out.srt"));
  std::size_t lists = 0, singles = 0;
  for (const auto& r : server.requests()) (r.values("q").size() > 1 ? lists : singles)++;
  // The first batch with its three retries, two more without, then text by text.
  EXPECT_EQ(lists, 6u);
  // The 60 texts of the three failed batches are sent again one by one, along with the 40 that
  // were never batched.
  EXPECT_EQ(singles, 100u);
  EXPECT_EQ(waits, 7s);
  EXPECT_THAT(job.logs, Contains(HasSubstr("Batch requests failed 3 times in a row")));
}

TEST_F(ChainJob, ACaptivePortalIsAServiceFailureNotAHundredRequests) {
  server.start_outage(Fault::portal);
  const Job job = run(numbered_cues(200));
  EXPECT_EQ(job.output, "<none>");
  // Unreadable answers in a row: three on gtx, three on dict-chrome-ex, then the job's fifth
  // failed call, the first on at, ends it.
  EXPECT_EQ(server.request_count(), 7u);
  EXPECT_EQ(waits, 0ms) << "a web page is not retried";
  EXPECT_THAT(job.outcome, HasSubstr("sent a web page instead of a translation (HTTP 200)"));
}

}  // namespace
}  // namespace kotrel
