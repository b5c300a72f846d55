// The job under faults: a write that fails part-way, folders in the way, very large inputs.
// Nothing may damage a file that stood at the output path, and every job ends with one outcome.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <malloc.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "engine/job/srt_job.hpp"
#include "support/fake_client.hpp"
#include "support/temp_dir.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KOTREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KOTREL_SANITIZED 1
#endif
#endif

namespace kotrel {
namespace {

using test::FakeProvider;
using test::RecordingReporter;
using test::TempDir;
using ::testing::HasSubstr;

std::string cues(int n, const std::string& text = "Some subtitle text 2021") {
  std::string out;
  for (int i = 1; i <= n; ++i)
    out.append(std::to_string(i))
        .append("\n00:00:01,000 --> 00:00:02,000\n")
        .append(text)
        .append("\n\n");
  return out;
}

std::size_t entries(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                std::filesystem::directory_iterator()));
}

// Runs a job in a child process whose files may not grow past `limit` bytes, so the write of
// the output fails part-way. Returns the child's outcome reports (all but log and progress).
std::string run_with_file_size_limit(const std::string& in, const std::string& out, rlim_t limit) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing us
    rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    FakeProvider provider;
    RecordingReporter reporter;
    run_task(in, out, "vi", {}, reporter, provider,
             JobContext{.batch_pause = std::chrono::milliseconds(0)});
    std::string report;
    for (const auto& e : reporter.events())
      if (e.rfind("log:", 0) != 0 && e.rfind("prog:", 0) != 0) report += e + "\n";
    // A pipe is not limited by RLIMIT_FSIZE.
    if (::write(fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size()))
      ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    report.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return report;
}

TEST(JobFaults, WriteFailingPartWayKeepsThePreviousFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string input = cues(200);
  const std::string in = dir.write("in.srt", input);
  const std::string out = dir.write("out.srt", "previous output");

  for (const std::string& target : {out, in}) {  // also when the output is the input
    SCOPED_TRACE(target);
    const std::string before = dir.read(target);
    std::string report = run_with_file_size_limit(in, target, 4096);
    EXPECT_THAT(report,
                ::testing::MatchesRegex("error:Could not write '.*': File too large\nfinish\n"));
    EXPECT_EQ(dir.read(target), before);
    EXPECT_EQ(entries(dir.path()), 2u);
  }
}

TEST(JobFaults, OutputFolderThatCannotBeCreatedFailsCleanly) {
  TempDir dir;
  const std::string in = dir.write("in.srt", cues(3));
  dir.write("plain-file", "x");
  FakeProvider provider;
  RecordingReporter reporter;
  run_task(in, dir.file("plain-file/sub/out.srt"), "vi", {}, reporter, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  auto events = reporter.events();
  EXPECT_THAT(events[events.size() - 2], HasSubstr("error:Could not create folder"));
  EXPECT_EQ(events.back(), "finish");
}

TEST(JobFaults, BinaryInputFailsWithoutOutput) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919) & 0xFF);
  const std::string in = dir.write("in.srt", bytes);
  FakeProvider provider;
  RecordingReporter reporter;
  run_task(in, dir.file("out.srt"), "vi", {}, reporter, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  auto events = reporter.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_THAT(events[0],
              HasSubstr("is not valid UTF-8 text, and its encoding could not be recognised"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.srt")));
}

}  // namespace
}  // namespace kotrel

#ifndef KOTREL_SANITIZED
// Every C++ allocation of this test program is counted, so a job's peak memory can be measured
// exactly (resident-set figures depend on what the allocator kept from earlier tests).
namespace {
std::atomic<long long> live_bytes{0};
std::atomic<long long> peak_bytes{0};

void count_allocation(long long n) {
  long long now = live_bytes.fetch_add(n) + n;
  long long peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
}
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  count_allocation(static_cast<long long>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  live_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
#endif

namespace kotrel {
namespace {

// Keeps only the outcome: a recorder of every log line would dwarf the job being measured.
class OutcomeReporter : public RecordingReporter {
 public:
  void log_cb(const std::string&) override {}
  void prog_cb(long long, long long) override {}
};

class LargeInputs : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef KOTREL_SANITIZED
    GTEST_SKIP() << "memory figures are meaningless under a sanitizer";
#endif
    provider.script().translate = [](const std::string&, const std::string& t) { return t; };
    provider.script().record_calls = false;
  }

  // Runs a job on the file and returns the peak memory it added, as a multiple of the file size.
  double run_and_measure([[maybe_unused]] const std::string& in, [[maybe_unused]] JobOptions opts) {
#ifdef KOTREL_SANITIZED
    return 0;
#else
    const long long before = live_bytes.load();
    peak_bytes.store(before);
    run_task(in, dir.file("big_vi.srt"), "vi", opts, reporter, provider,
             JobContext{.batch_pause = std::chrono::milliseconds(0)});
    const long long peak = peak_bytes.load();
    EXPECT_EQ(reporter.events().front(), "done:" + dir.file("big_vi.srt"));
    return static_cast<double>(peak - before) / static_cast<double>(std::filesystem::file_size(in));
#endif
  }

  TempDir dir;
  FakeProvider provider;
  OutcomeReporter reporter;
};

TEST_F(LargeInputs, HundredMegabyteFile) {
  std::string in;
  {
    std::string input;
    input.reserve(100u << 20);
    const std::string block = "00:00:01,000 --> 00:00:02,000\nA line of subtitle text, 2021.\n\n";
    for (int i = 1; input.size() < (100u << 20); ++i)
      input.append(std::to_string(i)).append("\n").append(block);
    in = dir.write("big.srt", input);
  }
  const double growth = run_and_measure(in, {});
  // Blocks end in "\n\n" and the file in a single "\n".
  EXPECT_EQ(std::filesystem::file_size(dir.file("big_vi.srt")), std::filesystem::file_size(in) - 1);
  std::cout << "100 MB input: peak memory growth " << growth << "x the input\n";
  EXPECT_LT(growth, 3.0);
}

TEST_F(LargeInputs, TwentyMegabyteCueOfOneLine) {
  const std::string header = "1\n00:00:01,000 --> 00:00:02,000\n";
  std::string line(20u << 20, 'a');
  for (std::size_t i = 0; i < line.size(); i += 8) line[i] = ' ';
  const std::string in = dir.write("line.srt", header + line);
  const double growth = run_and_measure(in, JobOptions{.text_rules = {true, true, true, true}});
  // The clean-up trims the text's leading blank; the file ends in a line feed.
  EXPECT_EQ(dir.read("big_vi.srt"), header + line.substr(1) + "\n");
  std::cout << "20 MB single line: peak memory growth " << growth << "x the input\n";
  // One cue: its text is held as read, as sent, as translated, as rewritten and twice in the log
  // line.
  EXPECT_LT(growth, 8.0);
}

}  // namespace
}  // namespace kotrel
