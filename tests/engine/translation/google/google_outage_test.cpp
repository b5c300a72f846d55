// Whole jobs through the real Google client while the service is down in every way it can be:
// how many requests they make and how long they take before their outcome. Retry waits and batch
// pauses are injected and added up instead of slept; timed-out attempts are counted at the
// product's 30 s, so the figures are those of a real job without the test waiting for them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "engine/job/srt_job.hpp"
#include "engine/translation/google/endpoint_chain.hpp"
#include "engine/translation/google/google_client.hpp"
#include "support/fake_client.hpp"
#include "support/fake_server.hpp"
#include "support/lambda_client.hpp"
#include "support/numbered_cues.hpp"
#include "support/temp_dir.hpp"

namespace kotrel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using test::FakeServer;
using test::Fault;
using test::numbered_cues;
using ::testing::HasSubstr;

constexpr milliseconds PRODUCT_REQUEST_TIMEOUT{30'000};

// Google clients whose calls by the job are counted.
test::LambdaProvider counting_provider(GoogleClientOptions options, std::atomic<int>& calls) {
  const auto google = std::make_shared<GoogleClientProvider>(std::move(options));
  return test::LambdaProvider(
      [google, &calls](const std::string& source, const std::string& target, std::stop_token stop) {
        std::shared_ptr<TranslationClient> inner = google->create(source, target, std::move(stop));
        test::ClientCalls counted;
        counted.translate_list = [inner, &calls](const std::vector<std::string>& texts) {
          ++calls;
          return inner->translate_list(texts);
        };
        counted.translate_text = [inner, &calls](const std::string& text) {
          ++calls;
          return inner->translate_text(text);
        };
        counted.list_languages = [inner] { return inner->list_languages(); };
        counted.rate_limited_answers = [inner] { return inner->rate_limited_answers(); };
        return counted;
      });
}

enum class Outage {
  refused,
  server_error,
  rate_limited,
  rate_limited_for_an_hour,
  dropped,
  redirected,
  never_answers
};

struct OutageCase {
  const char* name;
  friend void PrintTo(const OutageCase& c, std::ostream* out) { *out << c.name; }
  Outage outage;
  int calls;            // of the client by the job
  int requests;         // made in all (connection attempts for a refused connection)
  milliseconds waits;   // retry waits in all
  milliseconds pauses;  // batch pauses in all
};

struct JobFigures {
  int calls = 0;
  std::size_t requests = 0;
  milliseconds waits{0};
  milliseconds pauses{0};
  std::vector<std::string> logs;
  std::string outcome;
  bool written = false;
};

class OutageJob : public ::testing::TestWithParam<std::tuple<OutageCase, int>> {
 protected:
  JobFigures run_job(int cue_count) {
    const OutageCase& c = std::get<0>(GetParam());
    GoogleClientOptions o;
    o.base_url = server.base_url();
    o.request_timeout = 200ms;  // stands for the product's 30 s
    o.sleep = [this](milliseconds d) { figures.waits += d; };
    o.endpoint_rest = std::make_shared<google::EndpointRest>();
    switch (c.outage) {
      case Outage::refused: {
        FakeServer gone;
        o.base_url = gone.base_url();
        break;
      }
      case Outage::server_error:
        server.start_outage(Fault::server_error);
        break;
      case Outage::rate_limited:
        server.start_outage(Fault::rate_limited);
        break;
      case Outage::rate_limited_for_an_hour:
        server.start_outage(Fault::rate_limited, "3600");
        break;
      case Outage::dropped:
        server.start_outage(Fault::close_connection);
        break;
      case Outage::redirected:
        for (int i = 0; i < 100; ++i)
          server.redirect_next(302, "http://127.0.0.1:1/sorry/index?continue=x");
        break;
      case Outage::never_answers:
        server.start_outage(Fault::stall);
        break;
    }
    const std::string in = dir.write("in.srt", numbered_cues(cue_count));
    const std::string out = dir.file("out.srt");
    std::atomic<int> calls{0};
    const test::LambdaProvider provider = counting_provider(o, calls);
    test::RecordingReporter reporter;
    JobContext context;
    context.pause = [this](milliseconds d) { figures.pauses += d; };
    run_task(in, out, "vi", {}, reporter, provider, context);

    figures.calls = calls;
    // A refused connection: one attempt per endpoint of the chain and call.
    figures.requests = c.outage == Outage::refused ? google::keyless_endpoints().size() *
                                                         static_cast<std::size_t>(calls.load())
                                                   : server.request_count();
    figures.logs = reporter.logs();
    auto events = reporter.events();
    figures.outcome = events.size() >= 2 ? events[events.size() - 2] : "";
    figures.written = std::filesystem::exists(out);
    return figures;
  }

  FakeServer server;
  test::TempDir dir;
  JobFigures figures;
};

TEST_P(OutageJob, EndsAfterAHandfulOfRequestsWithinItsTime) {
  const auto& [c, cue_count] = GetParam();
  const JobFigures f = run_job(cue_count);

  EXPECT_EQ(f.calls, c.calls);
  EXPECT_EQ(f.requests, static_cast<std::size_t>(c.requests));
  EXPECT_EQ(f.waits, c.waits);
  EXPECT_EQ(f.pauses, c.pauses) << "no pause once the service is given up";
  if (c.calls == 1) {
    EXPECT_THAT(f.outcome, HasSubstr("(clients gtx, dict-chrome-ex, at)"));
  }
  const milliseconds timed_out =
      c.outage == Outage::never_answers ? PRODUCT_REQUEST_TIMEOUT * c.requests : 0ms;
  const milliseconds product_time = f.waits + f.pauses + timed_out;
  EXPECT_LE(product_time, c.outage == Outage::never_answers ? 200s : 60s);

  EXPECT_THAT(f.outcome, HasSubstr("error:No subtitle text could be translated. Last error: "));
  EXPECT_FALSE(f.written);
  EXPECT_EQ(std::count_if(f.logs.begin(), f.logs.end(),
                          [](const std::string& l) { return l.rfind("Stopped sending", 0) == 0; }),
            1);
  EXPECT_EQ(std::count_if(f.logs.begin(), f.logs.end(),
                          [](const std::string& l) { return l.rfind("[", 0) == 0; }),
            cue_count);
  // A service given up is paced no more: no word of slowing down.
  EXPECT_EQ(std::count_if(f.logs.begin(), f.logs.end(),
                          [](const std::string& l) {
                            return l.find("limiting requests") != std::string::npos;
                          }),
            0);
}

INSTANTIATE_TEST_SUITE_P(
    Outages, OutageJob,
    ::testing::Combine(
        ::testing::Values(
            // No connection, a block page, no answer in time: each endpoint of the chain (gtx,
            // dict-chrome-ex, at) is given up after its first call, and the job with them.
            // A refused connection is not retried, a stalled request once.
            OutageCase{"Refused", Outage::refused, 1, 3, 0ms, 0ms},
            OutageCase{"Dropped", Outage::dropped, 1, 12, 21s, 0ms},
            OutageCase{"Redirected", Outage::redirected, 1, 3, 0ms, 0ms},
            OutageCase{"NeverAnswers", Outage::never_answers, 1, 6, 3s, 0ms},
            // Server errors and rate limits: three calls in a row on each endpoint, retried only
            // while the endpoint had not failed; the single calls after the failed batch are
            // spaced by the batch pause. A 429 asking for an hour is not waited for.
            OutageCase{"ServerError", Outage::server_error, 5, 16, 21s, 900ms},
            OutageCase{"RateLimited", Outage::rate_limited, 5, 16, 21s, 900ms},
            OutageCase{"RateLimitedForAnHour", Outage::rate_limited_for_an_hour, 5, 7, 0ms, 900ms}),
        ::testing::Values(200, 2000)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             std::to_string(std::get<1>(info.param)) + "Cues";
    });

TEST(OutageJob, ARateLimitPassedByARetrySlowsTheRestOfTheJob) {
  FakeServer server;
  test::TempDir dir;
  server.fail_next(Fault::rate_limited);
  GoogleClientOptions o;
  o.base_url = server.base_url();
  o.sleep = [](milliseconds) {};
  std::vector<milliseconds> pauses;
  JobContext context;
  context.pause = [&](milliseconds d) { pauses.push_back(d); };
  test::RecordingReporter reporter;
  const std::string in = dir.write("in.srt", numbered_cues(60)), out = dir.file("out.srt");
  run_task(in, out, "vi", {}, reporter, GoogleClientProvider(o), context);

  EXPECT_EQ(reporter.events().end()[-2], "done:" + out);
  EXPECT_EQ(pauses, (std::vector<milliseconds>{600ms, 600ms, 600ms}));
  EXPECT_THAT(reporter.logs(),
              testing::Contains(HasSubstr("limiting requests (HTTP 429): pausing 600 ms")));
  EXPECT_EQ(server.request_count(), 4u);
}

}  // namespace
}  // namespace kotrel
