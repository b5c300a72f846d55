// Whole jobs through the real Google client while the service misbehaves: every job ends with
// exactly one outcome and then the finish report, and never leaves a partial file behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job/srt_job.hpp"
#include "engine/translation/google/google_client.hpp"
#include "support/fake_client.hpp"
#include "support/fake_server.hpp"
#include "support/temp_dir.hpp"

namespace kotrel {
namespace {

using std::chrono::milliseconds;
using test::FakeServer;
using test::Fault;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string KEY = "AIzaSyJobKey-fedcba9876543210";
const std::string INPUT =
    "1\n00:00:01,000 --> 00:00:02,000\nGood morning\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\nHow are you?\n\n"
    "3\n00:00:05,000 --> 00:00:06,000\nFine, thanks\n";

struct FaultCase {
  const char* name;
  friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
  Fault fault;
  int times;      // how many requests in a row get the fault
  bool succeeds;  // whether the job still ends with its output written
};

class JobNetworkFaults : public ::testing::TestWithParam<std::tuple<FaultCase, bool>> {};

TEST_P(JobNetworkFaults, OneOutcomeThenFinishAndNoPartialFile) {
  const auto& [c, cloud] = GetParam();
  FakeServer server(KEY);
  test::TempDir dir;
  const std::string in = dir.write("in.srt", INPUT);
  const std::string out = dir.write("out.srt", "previous translation\n");

  GoogleClientOptions o;
  o.base_url = server.base_url();
  if (cloud) o.api_key = KEY;
  o.request_timeout = milliseconds(300);
  o.sleep = [](milliseconds) {};
  server.fail_next(c.fault, c.times);

  test::RecordingReporter reporter;
  run_task(in, out, "vi", JobOptions{}, reporter, GoogleClientProvider(o),
           JobContext{.batch_pause = milliseconds(0)});

  const auto events = reporter.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.back(), "finish");
  const auto outcomes = std::count_if(events.begin(), events.end(), [](const std::string& e) {
    return e.rfind("done:", 0) == 0 || e.rfind("error:", 0) == 0;
  });
  EXPECT_EQ(outcomes, 1);

  const std::string written = dir.read(out);
  if (c.succeeds) {
    EXPECT_EQ(events[events.size() - 2], "done:" + out);
    EXPECT_THAT(written, HasSubstr("3\n00:00:05,000 --> 00:00:06,000\n"));
    EXPECT_THAT(written, ::testing::EndsWith("\n"));
  } else {
    EXPECT_THAT(events[events.size() - 2], HasSubstr("error:No subtitle text could be translated"));
    EXPECT_EQ(written, "previous translation\n");
  }
  // Only the input and the output: no temporary file left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);

  // The key travels in its header only: never in a report, the output or another part of a request.
  for (const auto& e : events) EXPECT_THAT(e, Not(HasSubstr(KEY)));
  EXPECT_THAT(written, Not(HasSubstr(KEY)));
  for (const auto& r : server.requests()) {
    EXPECT_THAT(r.target, Not(HasSubstr(KEY)));
    EXPECT_THAT(r.body, Not(HasSubstr(KEY)));
    for (const auto& [name, value] : r.headers) {
      if (name != "x-goog-api-key") {
        EXPECT_THAT(value, Not(HasSubstr(KEY))) << name;
      }
    }
  }
}

// A job makes 1 batch request, then (after a failed batch) one request per cue, each tried up to
// four times when the fault may pass; 20 faults in a row outlast all of them.
INSTANTIATE_TEST_SUITE_P(
    Faults, JobNetworkFaults,
    ::testing::Combine(
        ::testing::Values(FaultCase{"RateLimitedOnce", Fault::rate_limited, 1, true},
                          FaultCase{"RateLimitedAlways", Fault::rate_limited, 20, false},
                          FaultCase{"UnavailableThenFine", Fault::unavailable, 2, true},
                          FaultCase{"ServerErrorAlways", Fault::server_error, 20, false},
                          FaultCase{"MalformedJsonOnce", Fault::malformed_json, 1, true},
                          FaultCase{"MalformedJsonAlways", Fault::malformed_json, 20, false},
                          FaultCase{"WrongCount", Fault::wrong_count, 1, true},
                          FaultCase{"StallOnce", Fault::stall, 1, true},
                          FaultCase{"ClosedConnectionOnce", Fault::close_connection, 1, true},
                          FaultCase{"ClosedConnectionAlways", Fault::close_connection, 20, false},
                          FaultCase{"QuotaExceededAlways", Fault::quota_exceeded, 20, false}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "CloudApi" : "Keyless");
    });

}  // namespace
}  // namespace kotrel
