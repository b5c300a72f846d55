// The real Google client against the local fake service.
// BM_JobThroughClient: a whole job of 1,000 cues, the service answering after a fixed 20 ms, with
// the product's 300 ms pause between batches. Reports requests per batch and the wall time over
// its floor, batches x (pause + latency).
// BM_StopWhileRequestHangs: the time from a stop request to the return of a call whose request
// the service never answers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/cancellation.hpp"
#include "engine/job/srt_job.hpp"
#include "engine/translation/google/google_client.hpp"
#include "support/fake_server.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace kotrel;
using std::chrono::milliseconds;

constexpr int CUES = 1000;
constexpr milliseconds LATENCY{20};

class CountingReporter : public LogReporter {
 public:
  void log_cb(const std::string& m) override {
    if (m.rfind("Batch translate warning", 0) == 0) ++warnings;
  }
  void prog_cb(long long, long long) override {}
  void done_cb(const std::string&) override { ++done; }
  void error_cb(const std::string& d) override { error = d; }
  void finish_cb() override {}
  int warnings = 0;
  int done = 0;
  std::string error;
};

std::string make_srt(int cues) {
  const char* lines[] = {"Where were you last night?", "I paid 1500 dollars for 3 tickets.",
                         "我们在 2020 年见过 25 次面。", "Chapter 7 — \"Are you sure?\" & more",
                         "Call me before 08:05 tomorrow 😀"};
  std::string out;
  for (int i = 1; i <= cues; ++i) {
    out += std::to_string(i) + "\n00:00:01,000 --> 00:00:02,500\n" + lines[i % 5] + "\n";
    if (i % 3 == 0) out += std::string(lines[(i + 1) % 5]) + "\n";
    out += "\n";
  }
  return out;
}

// range(0): 0 keyless endpoint, 1 Cloud API.
void BM_JobThroughClient(benchmark::State& state) {
  const bool cloud = state.range(0) == 1;
  test::FakeServer server("bench-key");
  server.set_latency(LATENCY);
  test::TempDir dir;
  const std::string in = dir.write("in.srt", make_srt(CUES));
  const std::string out = dir.file("out.srt");
  GoogleClientOptions options;
  options.base_url = server.base_url();
  if (cloud) options.api_key = "bench-key";
  GoogleClientProvider provider(options);

  const double batches = (CUES + BATCH_SIZE - 1) / BATCH_SIZE;
  double seconds = 0;
  std::size_t requests = 0;
  for (auto _ : state) {
    server.clear_requests();
    CountingReporter reporter;
    auto start = std::chrono::steady_clock::now();
    run_task(in, out, "vi", JobOptions{}, reporter, provider);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    requests = server.request_count();
    if (reporter.done != 1 || reporter.warnings != 0) {
      state.SkipWithError(("job did not run cleanly: " + reporter.error).c_str());
      break;
    }
  }
  const double floor =
      batches * std::chrono::duration<double>(DEFAULT_BATCH_PAUSE + LATENCY).count();
  state.counters["batches"] = batches;
  state.counters["requests_per_batch"] = static_cast<double>(requests) / batches;
  state.counters["wall_over_floor"] = seconds / floor;
}

BENCHMARK(BM_JobThroughClient)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// range(0): 0 keyless endpoint, 1 Cloud API.
void BM_StopWhileRequestHangs(benchmark::State& state) {
  const bool cloud = state.range(0) == 1;
  double worst = 0;
  for (auto _ : state) {
    // A fresh service each time: a stalled answer holds one of its threads until it stops.
    test::FakeServer server("bench-key");
    server.fail_next(test::Fault::stall);
    GoogleClientOptions options;
    options.base_url = server.base_url();
    if (cloud) options.api_key = "bench-key";
    std::stop_source source;
    auto client = GoogleClientProvider(options).create("auto", "vi", source.get_token());

    std::atomic<bool> cancelled{false};
    std::chrono::steady_clock::time_point returned;
    std::thread call([&] {
      try {
        client->translate_list({"hello"});
      } catch (const Cancelled&) {
        cancelled = true;
      } catch (...) {
      }
      returned = std::chrono::steady_clock::now();
    });
    while (server.request_count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // By now the transfer is waiting for an answer that does not come.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto stop_at = std::chrono::steady_clock::now();
    source.request_stop();
    call.join();
    if (!cancelled) {
      state.SkipWithError("the call did not end with Cancelled");
      break;
    }
    const double seconds = std::chrono::duration<double>(returned - stop_at).count();
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000;
}

BENCHMARK(BM_StopWhileRequestHangs)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
