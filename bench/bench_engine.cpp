// Whole-job throughput: read, 20-block batches through an instant client, rules, atomic write;
// and read throughput alone (MB/s of platform::read_file, the page cache warm).
// Run alone for the memory figure: bench_engine --benchmark_filter=RunTask
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/job/srt_job.hpp"
#include "engine/translation/translation_client.hpp"
#include "platform/files.hpp"
#include "support/lambda_client.hpp"

namespace {

using namespace kotrel;

class DiscardingReporter : public LogReporter {
 public:
  void log_cb(const std::string& m) override { benchmark::DoNotOptimize(m.data()); }
  void prog_cb(long long, long long) override {}
  void done_cb(const std::string&) override { ++done; }
  void error_cb(const std::string& d) override { error = d; }
  void finish_cb() override {}
  int done = 0;
  std::string error;
};

std::string timestamp(int i) {
  char buf[64];
  int s = i * 3;
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d,%03d --> %02d:%02d:%02d,%03d", s / 3600,
                s / 60 % 60, s % 60, 100, (s + 2) / 3600, (s + 2) / 60 % 60, (s + 2) % 60, 900);
  return buf;
}

std::string make_srt(int cues) {
  const char* lines[] = {"Năm 2021 có 365 ngày, 12 tháng và 52 tuần.",
                         "I paid 1500 dollars for 3 tickets   in 2019.",
                         "我们在 2020 年见过 25 次面。", "Chapter 7, page 118 — \"Are you sure?\"",
                         "Call 0912 345 678 before 08:05 tomorrow."};
  std::string out;
  for (int i = 1; i <= cues; ++i) {
    out.append(std::to_string(i)).append("\r\n").append(timestamp(i)).append("\r\n");
    out.append(lines[i % 5]).append("\r\n");
    if (i % 3 == 0) out.append(lines[(i + 1) % 5]).append("\r\n");
    out.append("\r\n");
  }
  return out;
}

// A "VmHWM:" (peak since the last reset_peak_rss()) or "VmRSS:" figure of this process, in kB.
long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = 0;
  while (status >> key)
    if (key == field && status >> kb) break;
  return kb;
}

void reset_peak_rss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_RunTask(benchmark::State& state) {
  auto dir =
      std::filesystem::temp_directory_path() / ("kotrel-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "in.srt").string();
  const std::string out = (dir / "out.srt").string();
  const std::string content = make_srt(static_cast<int>(state.range(0)));
  std::ofstream(in, std::ios::binary) << content;

  const test::LambdaProvider provider;  // answers at once with the texts unchanged
  reset_peak_rss();
  const long rss_before = status_kb("VmRSS:");
  for (auto _ : state) {
    DiscardingReporter reporter;
    run_task(in, out, "vi", JobOptions{.text_rules = {true, true, true, true}}, reporter, provider,
             JobContext{.batch_pause = std::chrono::milliseconds(0)});
    if (reporter.done != 1) state.SkipWithError(("job failed: " + reporter.error).c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(content.size()));
  state.counters["input_MB"] = static_cast<double>(content.size()) / 1e6;
  // How far the job's peak resident set rose above what the process held before, per input byte.
  state.counters["peak_growth_x_input"] = static_cast<double>(status_kb("VmHWM:") - rss_before) *
                                          1024.0 / static_cast<double>(content.size());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RunTask)->Arg(50000)->Unit(benchmark::kMillisecond);

// Reading a whole file of the given size in MiB, as a job reads its input; beside it, in the
// same run, the way it was read before (a 64 KiB buffer appended to the result), for comparison.
std::string read_through_chunks(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  ::fstat(fd, &st);
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  std::vector<char> chunk(1 << 16);
  for (ssize_t n; (n = ::read(fd, chunk.data(), chunk.size())) > 0;)
    data.append(chunk.data(), static_cast<std::size_t>(n));
  ::close(fd);
  return data;
}

template <std::string (*Read)(const std::string&)>
void BM_ReadFile(benchmark::State& state) {
  auto path =
      std::filesystem::temp_directory_path() / ("kotrel-bench-read-" + std::to_string(::getpid()));
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
  for (auto _ : state) {
    std::string data = Read(path.string());
    if (data.size() != bytes) state.SkipWithError("short read");
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadFile<platform::read_file>)
    ->Name("BM_ReadFile")
    ->Arg(1)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReadFile<read_through_chunks>)
    ->Name("BM_ReadFileThroughChunks")
    ->Arg(1)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
