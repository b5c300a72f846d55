// Throughput of the kotrel-srt-translate command run in-process with --pause-ms 0: files per
// second for a season of small files, and MB/s for one large file. The log is formatted in full
// and thrown away, as if standard error went to /dev/null. Wall-clock time: writing the files
// (flushed to disk) is part of the work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>

#include "cli/cli.hpp"
#include "engine/translation/translation_client.hpp"
#include "support/lambda_client.hpp"

#if defined(KOTREL_WITH_TRANSLATOR) && __has_include("support/fake_server.hpp")
// Set only when the build option is on and the header can be found. The HTTP benchmarks further
// down depend on it, so without it the in-process pair still builds.
#define KOTREL_BENCH_FAKE_SERVER 1
#include "engine/translation/google/google_client.hpp"
#include "support/fake_server.hpp"
#endif

namespace {

using namespace kotrel;

// No buffer area is ever set, so each write lands in one of these two overrides. Both report
// complete success, which keeps the stream's state good and the formatting work in the
// measurement.
class DiscardBuf : public std::streambuf {
 protected:
  // The stream passes the character as an unsigned value: byte 0xFF arrives as 255 and is returned
  // as 255, so it is not mistaken for EOF, which would mean failure.
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Cue i starts at 3i seconds and ends 2.8 s later, so cues never overlap. Cue 1 runs from
// 00:00:03,100 to 00:00:05,900 and takes lines[1]; the four texts then repeat in turn.
std::string make_srt(int cues) {
  const char* lines[] = {"I paid 1500 dollars for 3 tickets   in 2019.",
                         "我们在 2020 年见过 25 次面。", "Chapter 7, page 118 — \"Are you sure?\"",
                         "Năm 2021 có 365 ngày, 12 tháng."};
  std::string out;
  for (int i = 1; i <= cues; ++i) {
    const int s = i * 3;
    char timing[64];
    // Hours stay within two digits at the largest size used here: cue 50,000 has s = 150,000,
    // which gives 41:40:00,100.
    std::snprintf(timing, sizeof timing, "%02d:%02d:%02d,100 --> %02d:%02d:%02d,900", s / 3600,
                  s / 60 % 60, s % 60, (s + 2) / 3600, (s + 2) / 60 % 60, (s + 2) % 60);
    out += std::to_string(i) + "\n" + timing + "\n" + lines[i % 4] + "\n\n";
  }
  return out;
}

// The process id keeps parallel runs apart, but two instances in one process would share a path,
// and the first destroyed would delete the files of both. Keep one alive at a time.
class Folder {
 public:
  Folder()
      : path_(std::filesystem::temp_directory_path() /
              ("kotrel-bench-cli-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string write(const std::string& name, const std::string& content) const {
    const std::string p = (path_ / name).string();
    // The temporary stream is closed at the end of this statement, so the content has left its
    // buffer before the path is handed out.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

 private:
  std::filesystem::path path_;
};

void run_command(benchmark::State& state, const std::vector<std::string>& args,
                 const TranslationClientProvider& provider) {
  DiscardBuf discard;
  std::ostream out(&discard), err(&discard);
  for (auto _ : state) {
    if (cli::run_cli(args, provider, out, err) != cli::EXIT_ALL_WRITTEN) {
      // SkipWithError only marks the run as failed; the break is what leaves the loop.
      state.SkipWithError("the command failed");
      break;
    }
  }
}

// A season: 100 files of 40 cues each (two batches per file).
void many_files(benchmark::State& state, const TranslationClientProvider& provider) {
  Folder folder;
  const std::string content = make_srt(40);
  std::vector<std::string> args{"--pause-ms", "0", "--num4", "--num3", "--num2", "--clean"};
  for (int i = 1; i <= 100; ++i)
    args.push_back(folder.write("ep" + std::to_string(i) + ".srt", content));
  run_command(state, args, provider);
  // kIsRate divides by the elapsed time: 10 iterations in 2 s give 1,000 / 2 = 500 files per
  // second.
  state.counters["files_per_s"] = benchmark::Counter(
      100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 *
                          static_cast<int64_t>(content.size()));
}

// One large file: 50,000 cues.
void large_file(benchmark::State& state, const TranslationClientProvider& provider) {
  Folder folder;
  const std::string content = make_srt(50000);
  run_command(state,
              {"--pause-ms", "0", "--num4", "--num3", "--num2", "--clean",
               folder.write("big.srt", content)},
              provider);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(content.size()));
  state.counters["input_MB"] = static_cast<double>(content.size()) / 1e6;
}

void BM_CliManyFiles(benchmark::State& state) {
  // The temporary provider lives until the call returns, so the reference stays valid for the
  // whole run.
  many_files(state, test::LambdaProvider());
}
void BM_CliLargeFile(benchmark::State& state) {
  large_file(state, test::LambdaProvider());
}
// With UseRealTime the rates rest on wall time; CPU time would leave out waits for the disk.
BENCHMARK(BM_CliManyFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KOTREL_BENCH_FAKE_SERVER
// The same through the real Google client and HTTP to the fake server on 127.0.0.1.
GoogleClientProvider fake_server_provider(const test::FakeServer& server) {
  GoogleClientOptions options;
  options.base_url = server.base_url();
  return GoogleClientProvider(options);
}
void BM_CliManyFilesFakeServer(benchmark::State& state) {
  // Declared first so that it outlives the provider, which holds its address.
  test::FakeServer server;
  many_files(state, fake_server_provider(server));
}
void BM_CliLargeFileFakeServer(benchmark::State& state) {
  test::FakeServer server;
  large_file(state, fake_server_provider(server));
}
BENCHMARK(BM_CliManyFilesFakeServer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliLargeFileFakeServer)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
