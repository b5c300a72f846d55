// The real kotrel-srt-translate executable, spawned with KOTREL_TRANSLATE_ENDPOINT pointing at the
// fake translation server on 127.0.0.1: main's wiring, the Google client, exit statuses, streams.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(KOTREL_CLI_EXE) && defined(KOTREL_WITH_TRANSLATOR)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/fake_server.hpp"
#include "support/temp_dir.hpp"
#include "version.hpp"

extern char** environ;

namespace kotrel {
namespace {

using test::FakeServer;
using test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// A started executable with its standard output and error going to files.
struct Spawned {
  pid_t pid = -1;
  std::string out_file;
  std::string err_file;
};

// How a started executable's surroundings differ from the usual: standard output into another
// file (e.g. /dev/full), standard error into a given descriptor, a file-size limit, the
// translation memory.
struct Surroundings {
  std::string stdout_path{};  // empty: <tag>stdout.txt in the test folder
  std::string stdin_path = "/dev/null";
  bool close_stdout = false;  // started with descriptor 1 closed
  int stderr_fd = -1;         // -1: <tag>stderr.txt in the test folder
  rlim_t file_size_limit = RLIM_INFINITY;
  // KOTREL_ variables besides the endpoint: the translation memory is off unless a test gives
  // it a folder.
  std::vector<std::string> kotrel_env{"KOTREL_CACHE=off"};
  std::string tag{};  // tells apart the output files of programs that run at once
};

// Starts the executable with `args`, the KOTREL_ variables of this process replaced by `endpoint`
// and those of `how`.
Spawned spawn_executable(const TempDir& dir, const std::string& endpoint,
                         const std::vector<std::string>& args, const Surroundings& how = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "KOTREL_", 7) != 0) env.emplace_back(*e);
  env.push_back("KOTREL_TRANSLATE_ENDPOINT=" + endpoint);
  env.insert(env.end(), how.kotrel_env.begin(), how.kotrel_env.end());

  std::vector<std::string> argv_strings{KOTREL_CLI_EXE};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  auto pointers = [](std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  std::vector<char*> argv = pointers(argv_strings);
  std::vector<char*> envp = pointers(env);

  Spawned spawned{-1, how.stdout_path.empty() ? dir.file(how.tag + "stdout.txt") : how.stdout_path,
                  dir.file(how.tag + "stderr.txt")};
  // Opened before the fork: the child may only make async-signal-safe calls.
  const int out_fd =
      ::open(spawned.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err_fd = how.stderr_fd >= 0 ? how.stderr_fd
                                        : ::open(spawned.err_file.c_str(),
                                                 O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int in_fd = ::open(how.stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
  spawned.pid = fork();
  if (spawned.pid == 0) {
    dup2(in_fd, STDIN_FILENO);
    if (how.close_stdout)
      close(STDOUT_FILENO);
    else
      dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    const rlimit limit{how.file_size_limit, how.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    execve(KOTREL_CLI_EXE, argv.data(), envp.data());
    _exit(127);
  }
  ::close(out_fd);
  ::close(in_fd);
  if (how.stderr_fd < 0) ::close(err_fd);
  if (spawned.pid < 0)
    ADD_FAILURE() << "cannot start " << KOTREL_CLI_EXE << ": " << std::strerror(errno);
  return spawned;
}

// Waits for the process (killing it after `limit`, a guard against a hang) and collects its output.
Result wait_for(const TempDir& dir, const Spawned& spawned,
                std::chrono::seconds limit = std::chrono::seconds(120)) {
  Result result;
  if (spawned.pid < 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int wstatus = 0;
  for (;;) {
    const pid_t done = waitpid(spawned.pid, &wstatus, WNOHANG);
    if (done == spawned.pid) break;
    if (done < 0 && errno != EINTR) return result;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the program did not end in time";
      kill(spawned.pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = spawned.out_file.rfind("/dev/", 0) == 0 ? "" : dir.read(spawned.out_file);
  result.err = std::filesystem::exists(spawned.err_file) ? dir.read(spawned.err_file) : "";
  return result;
}

Result run_executable(const TempDir& dir, const std::string& endpoint,
                      const std::vector<std::string>& args, const Surroundings& how = {}) {
  return wait_for(dir, spawn_executable(dir, endpoint, args, how));
}

std::string cue(int n, const std::string& text) {
  return std::to_string(n) + "\n00:00:0" + std::to_string(n) + ",000 --> 00:00:0" +
         std::to_string(n) + ",900\n" + text + "\n";
}

TEST(CliEndToEnd, TranslatesSeveralFilesThroughTheRealClientAndReportsTheOneThatFailed) {
  TempDir dir;
  FakeServer server;
  const std::string ep1 = dir.write("ep1.srt", cue(1, "Hello there") + "\n" + cue(2, "Good bye"));
  const std::string ep2 = dir.write("ep2.srt", cue(1, "bad \xff byte"));
  const std::string ep3 = dir.write("ep3_en.srt", cue(1, "Ten past 2021"));

  // The description names the file; the failure line does not name it again.
  const std::string failure = "kotrel-srt-translate: '" + ep2 + "' is not valid UTF-8 text";
  const std::string summary = "kotrel-srt-translate: 1 of 3 files failed: " + ep2 + "\n";
  std::string default_log;
  for (const char* mode : {"", "-q", "-v"}) {
    std::vector<std::string> args{"--pause-ms", "0", "--num4", "-t", "ja", ep1, ep2, ep3};
    if (*mode) args.insert(args.begin(), mode);
    Result r = run_executable(dir, server.base_url(), args);

    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, dir.file("ep1_ja.srt") + "\n" + dir.file("ep3_ja.srt") + "\n");
    EXPECT_EQ(dir.read("ep1_ja.srt"), cue(1, FakeServer::translate("ja", "Hello there")) + "\n" +
                                          cue(2, FakeServer::translate("ja", "Good bye")));
    // The fake answers "ja:TEN PAST 2021"; --num4 then reads the year out.
    EXPECT_EQ(dir.read("ep3_ja.srt"), cue(1, "ja:TEN PAST hai nghìn không trăm hai mươi mốt"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("ep2_ja.srt")));
    EXPECT_THAT(r.err, ::testing::EndsWith(summary));
    // Standard error is a file here: no bar.
    EXPECT_THAT(r.err, Not(HasSubstr("\r")));
    if (std::string(mode) == "-q") {
      // Only the failure and the summary.
      EXPECT_THAT(r.err, StartsWith(failure));
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    } else {
      EXPECT_THAT(r.err, HasSubstr("Input : " + ep1 + "\n"));
      EXPECT_THAT(r.err, HasSubstr("[1/2] Hello there -> " +
                                   FakeServer::translate("ja", "Hello there") + "\n"));
      EXPECT_THAT(r.err, HasSubstr("\n" + failure));
      // -v is the default's log, line for line.
      if (*mode)
        EXPECT_EQ(r.err, default_log);
      else
        default_log = r.err;
    }
  }
  EXPECT_GT(server.request_count(), 0u);
  for (const auto& req : server.requests())
    EXPECT_THAT(req.values("tl"), ::testing::Each("ja")) << req.target;
}

TEST(CliEndToEnd, AUsageErrorExitsWith2BeforeAnyRequest) {
  TempDir dir;
  FakeServer server;
  const std::string in = dir.write("movie_vi.srt", cue(1, "Hello"));
  Result r = run_executable(dir, server.base_url(), {in});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("is the input file itself"));
  EXPECT_THAT(r.err, HasSubstr("Try 'kotrel-srt-translate --help'"));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.read(in), cue(1, "Hello"));
  EXPECT_EQ(server.request_count(), 0u);

  r = run_executable(dir, server.base_url(), {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("kotrel-srt-translate ") + KOTREL_VERSION + "\n");
}

TEST(CliEndToEnd, CheckServiceReportsOnStandardOutputAndExitsByTheResult) {
  TempDir dir;
  FakeServer server;
  Result r = run_executable(dir, server.base_url(), {"--check-service"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("request: GET " + server.base_url() + "/translate_a/single?"));
  EXPECT_THAT(r.out, HasSubstr("request: POST " + server.base_url() + "/translate_a/t?"));
  EXPECT_THAT(r.out, ::testing::EndsWith("result:  every request works.\n"));
  EXPECT_EQ(r.err, "");

  server.clear_requests();
  server.start_outage(test::Fault::rate_limited);
  r = run_executable(dir, server.base_url(), {"--check-service"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr("status:  HTTP 429\n"));
  EXPECT_EQ(server.request_count(), 6u) << "one attempt each of the six, no retries";
}

// Ctrl-C or SIGTERM while a batch pause or a request is under way: the command stops at once,
// writes nothing, leaves the file that stood at the output untouched and no temporary file, and
// exits with 128 + the signal number.
TEST(CliEndToEnd, AnInterruptStopsTheJobCleanly) {
  struct Case {
    int signal;
    bool stalled_request;
    int status;
  };
  for (const Case c :
       {Case{SIGINT, false, 130}, Case{SIGTERM, false, 143}, Case{SIGINT, true, 130}}) {
    SCOPED_TRACE(std::to_string(c.signal) +
                 (c.stalled_request ? " during a stalled request" : " in a pause"));
    TempDir dir;
    FakeServer server;
    std::string input;
    for (int i = 1; i <= 30; ++i) input += cue(i % 10, "Line " + std::to_string(i)) + "\n";
    const std::string in = dir.write("movie.srt", input);
    const std::string out = dir.write("movie_vi.srt", "previous\n");
    if (c.stalled_request) server.fail_next(test::Fault::stall);
    const Spawned spawned =
        spawn_executable(dir, server.base_url(), {"--pause-ms", "60000", "-o", out, in});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server.request_count() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.request_count(), 1u);
    kill(spawned.pid, c.signal);
    const Result r = wait_for(dir, spawned, std::chrono::seconds(20));

    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("kotrel-srt-translate: interrupted"));
    EXPECT_EQ(dir.read(out), "previous\n");
    EXPECT_EQ(server.request_count(), 1u);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".tmp")))
          << "temporary file left";
  }
}

// A FIFO at the output that nobody opens: a SIGTERM ends the wait for a reader at once, and a
// reader that comes afterwards gets nothing.
TEST(CliEndToEnd, ASignalEndsTheWaitForAFifoReader) {
  TempDir dir;
  FakeServer server;
  const std::string in = dir.write("movie.srt", cue(1, "Hello there"));
  const std::string fifo = dir.file("pipe.srt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Spawned spawned =
      spawn_executable(dir, server.base_url(), {"--pause-ms", "0", "-o", fifo, in});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (server.request_count() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // on to the open
  kill(spawned.pid, SIGTERM);
  const Result r = wait_for(dir, spawned, std::chrono::seconds(20));
  EXPECT_EQ(r.status, 143) << r.err;
  EXPECT_THAT(r.err, HasSubstr("interrupted"));
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  char byte = 0;
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "something was written";
  ::close(reader);
}

// Started with standard output closed, the subtitles of -o - have nowhere to go: the run fails
// with a clear message instead of sending them into whatever took descriptor 1.
TEST(CliEndToEnd, AClosedStandardOutputFailsTheResult) {
  TempDir dir;
  FakeServer server;
  const std::string in = dir.write("movie.srt", cue(1, "Hello there"));
  const Result r = run_executable(dir, server.base_url(), {"--pause-ms", "0", "-o", "-", in},
                                  Surroundings{.close_stdout = true});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Could not write to standard output: it was closed when the "
                               "program started"));
  EXPECT_THAT(r.err, Not(HasSubstr("DONE!")));
}

// Failed writes end in a message and a clean state, never in a killed process: a file-size limit
// (SIGXFSZ) on the output, a full standard output, and a log stream that nobody reads any more.
TEST(CliEndToEnd, FailedWritesAreReportedNotFatal) {
  TempDir dir;
  FakeServer server;
  std::string input;
  for (int i = 1; i <= 30; ++i)
    input += cue(i % 10, "A subtitle line of some length, number " + std::to_string(i)) + "\n";
  const std::string in = dir.write("movie.srt", input);
  const std::string out = dir.write("movie_vi.srt", "previous\n");
  auto temporary_files = [&] {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      n += entry.path().filename().string().find(".tmp") != std::string::npos;
    return n;
  };

  // ulimit -f: the write fails with "File too large"; the old file and no temporary remain.
  Result r = wait_for(
      dir, spawn_executable(dir, server.base_url(), {"--pause-ms", "0", "-q", "-o", out, in},
                            Surroundings{.file_size_limit = 2048}));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("File too large"));
  EXPECT_EQ(dir.read(out), "previous\n");
  EXPECT_EQ(temporary_files(), 0);

  // A full standard output: the file is written, but the run reports that its result was lost.
  r = wait_for(dir,
               spawn_executable(dir, server.base_url(), {"--pause-ms", "0", "-q", "-o", out, in},
                                Surroundings{.stdout_path = "/dev/full"}));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("kotrel-srt-translate: could not write to standard output"));
  EXPECT_THAT(dir.read(out), HasSubstr("A SUBTITLE LINE"));

  // Standard error closed by its reader (`2>&1 | head -3`): the job goes on and writes its file.
  std::filesystem::remove(out);
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  const Spawned spawned =
      spawn_executable(dir, server.base_url(), {"--pause-ms", "0", "-o", out, in},
                       Surroundings{.stderr_fd = pipe_fds[1]});
  ::close(pipe_fds[1]);
  ::close(pipe_fds[0]);
  r = wait_for(dir, spawned);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, out + "\n");
  EXPECT_THAT(dir.read(out), HasSubstr("A SUBTITLE LINE"));
}

// "-" stands for standard input and for standard output: alone, it is translated to standard
// output unless -o names a file; the subtitles then go there alone, with the log on standard error.
TEST(CliEndToEnd, StandardInputAndOutputAsFiles) {
  TempDir dir;
  FakeServer server;
  const std::string in = dir.write("in.srt", cue(1, "Hello there") + "\n" + cue(2, "Good bye"));
  const std::string expected = cue(1, FakeServer::translate("vi", "Hello there")) + "\n" +
                               cue(2, FakeServer::translate("vi", "Good bye"));

  for (const auto& args : {std::vector<std::string>{"--pause-ms", "0", "-v", "-o", "-", "-"},
                           std::vector<std::string>{"--pause-ms", "0", "-"}}) {
    Result r = run_executable(dir, server.base_url(), args, Surroundings{.stdin_path = in});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_THAT(r.err, HasSubstr("\nDONE! Wrote the subtitles to standard output.\n"));
    EXPECT_THAT(r.err, Not(HasSubstr("Saved subtitle at")));
  }

  const std::string out = dir.file("from_stdin.srt");
  Result r = run_executable(dir, server.base_url(), {"--pause-ms", "0", "-q", "-o", out, "-"},
                            Surroundings{.stdin_path = in});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, out + "\n");
  EXPECT_EQ(dir.read(out), expected);
  // Quiet, a run that went well leaves standard error empty.
  EXPECT_EQ(r.err, "");

  const std::size_t requests = server.request_count();
  r = run_executable(dir, server.base_url(), {"-q", "-", in}, Surroundings{.stdin_path = in});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("standard input ('-') must be the only input"));
  EXPECT_EQ(server.request_count(), requests);
}

// A file of `count` cues, "Line <first>" onwards, every seventh with a year that --num4 reads.
std::string numbered_cues(int first, int count) {
  std::string srt;
  for (int i = 0; i < count; ++i) {
    const int n = first + i;
    srt += cue(i % 10,
               n % 7 == 0 ? "In 2024, line " + std::to_string(n) : "Line " + std::to_string(n)) +
           "\n";
  }
  return srt;
}

// Lines of the log about the translation memory.
std::vector<std::string> memory_lines(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1)
    if (err.compare(start, 18, "Translation memory") == 0)
      lines.push_back(err.substr(start, end - start));
  return lines;
}

TEST(CliEndToEnd, ARunRepeatedWithOtherOptionsSendsNothing) {
  TempDir dir;
  FakeServer server;
  const std::string in = dir.write("movie.srt", numbered_cues(1, 45));
  const std::vector<std::string> memory{"KOTREL_CACHE_DIR=" + dir.file("cache")};
  auto run = [&](const std::string& out, std::vector<std::string> options,
                 const std::vector<std::string>& env) {
    options.insert(options.end(), {"--pause-ms", "0", "-o", dir.file(out), in});
    const std::size_t before = server.request_count();
    Result r = run_executable(dir, server.base_url(), options, Surroundings{.kotrel_env = env});
    EXPECT_EQ(r.status, 0) << r.err;
    return std::make_pair(r, server.request_count() - before);
  };

  const auto [first, first_requests] = run("first.srt", {}, memory);
  EXPECT_EQ(first_requests, 3u);
  const std::string first_file = dir.read("first.srt");
  const auto [again, again_requests] = run("first.srt", {}, memory);
  EXPECT_EQ(again_requests, 0u);
  EXPECT_EQ(dir.read("first.srt"), first_file);
  EXPECT_EQ(again.err, first.err);
  EXPECT_EQ(again.out, first.out);

  EXPECT_EQ(run("num4.srt", {"--num4"}, memory).second, 0u);
  // The same through the service, with the memory turned off or left out: what is written is
  // the same, and the memory's folder is not even made.
  const std::vector<std::string> off{"KOTREL_CACHE_DIR=" + dir.file("unused"), "KOTREL_CACHE=off"};
  EXPECT_EQ(run("num4-off.srt", {"--num4"}, off).second, 3u);
  EXPECT_EQ(dir.read("num4-off.srt"), dir.read("num4.srt"));
  EXPECT_NE(dir.read("num4.srt"), dir.read("first.srt"));
  const std::vector<std::string> unused{"KOTREL_CACHE_DIR=" + dir.file("unused")};
  EXPECT_EQ(run("no-cache.srt", {"--no-cache"}, unused).second, 3u);
  EXPECT_EQ(dir.read("no-cache.srt"), dir.read("first.srt"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("unused")));
  EXPECT_TRUE(memory_lines(first.err).empty()) << first.err;
}

TEST(CliEndToEnd, TwoRunsAtOnceShareOneNewMemory) {
  TempDir dir;
  FakeServer server;
  server.set_latency(std::chrono::milliseconds(5));
  // Half of each file's texts are in the other one too.
  const std::string a = dir.write("a.srt", numbered_cues(1, 200));
  const std::string b = dir.write("b.srt", numbered_cues(101, 200));
  const std::vector<std::string> memory{"KOTREL_CACHE_DIR=" + dir.file("cache")};
  const std::vector<std::string> args{"--pause-ms", "0", "-q", "-t", "ja"};
  auto with = [&args](const std::string& in) {
    std::vector<std::string> all = args;
    all.push_back(in);
    return all;
  };

  const Spawned one =
      spawn_executable(dir, server.base_url(), with(a), {.kotrel_env = memory, .tag = "a-"});
  const Spawned two =
      spawn_executable(dir, server.base_url(), with(b), {.kotrel_env = memory, .tag = "b-"});
  const Result ra = wait_for(dir, one);
  const Result rb = wait_for(dir, two);
  for (const Result* r : {&ra, &rb}) {
    EXPECT_EQ(r->status, 0) << r->err;
    EXPECT_TRUE(memory_lines(r->err).empty()) << r->err;
  }
  EXPECT_EQ(dir.read("b_ja.srt").find(FakeServer::translate("ja", "Line 300")) != std::string::npos,
            true);

  // Everything both runs translated was kept: a run over both files sends nothing.
  const std::size_t before = server.request_count();
  std::vector<std::string> both = args;
  both.insert(both.end(), {"-t", "ja", a, b});
  const std::string a_out = dir.read("a_ja.srt");
  const std::string b_out = dir.read("b_ja.srt");
  const Result r = run_executable(dir, server.base_url(), both, {.kotrel_env = memory});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(server.request_count(), before);
  EXPECT_EQ(dir.read("a_ja.srt"), a_out);
  EXPECT_EQ(dir.read("b_ja.srt"), b_out);
}

// A memory that cannot be used as it is: the job still translates everything and writes its
// file, and the log says once what became of the memory.
TEST(CliEndToEnd, AMemoryThatCannotBeUsedCostsOneLogLine) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> folder;  // prepares and names the folder
    std::string line;                                   // how the log line starts
  };
  const Case cases[] = {
      {"garbage in the file",
       [](const TempDir& d) {
         d.write("cache/translations.sqlite3", std::string(3000, '\x5a'));
         return d.file("cache");
       },
       "Translation memory: '"},
      {"a file where the folder would be",
       [](const TempDir& d) { return d.write("plain-file", "x") + "/cache"; },
       "Translation memory not used in this job: cannot create the folder"},
      // Root writes into any folder of a file system, but not into /proc.
      {"a folder that cannot be written",
       [](const TempDir& d) -> std::string {
         if (geteuid() == 0) return "/proc/self";
         std::filesystem::create_directories(d.file("read-only"));
         std::filesystem::permissions(d.file("read-only"), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_exec);
         return d.file("read-only");
       },
       "Translation memory not used in this job: cannot use '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FakeServer server;
    const std::string in = dir.write("movie.srt", numbered_cues(1, 30));
    const Result r = run_executable(dir, server.base_url(), {"--pause-ms", "0", in},
                                    {.kotrel_env = {"KOTREL_CACHE_DIR=" + c.folder(dir)}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("movie_vi.srt") + "\n");
    EXPECT_EQ(
        dir.read("movie_vi.srt").find(FakeServer::translate("vi", "Line 30")) != std::string::npos,
        true);
    const std::vector<std::string> lines = memory_lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
  }
}

}  // namespace
}  // namespace kotrel

#endif
