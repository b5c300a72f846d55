// The translation memory's figures.
//  - Rerun: a 1,000-cue file run again after changing only the options, through the real Google
//    client and the fake service on 127.0.0.1 answering after 20 ms, with the product's 300 ms
//    pause: wall time and requests per run, without the memory (as before it) and with it.
//  - FirstRun: a file whose texts the memory does not hold yet, against no memory, with the
//    product's pause and with none; FirstRun20k the same for 20,000 texts at pause 0 against the
//    fake service answering at once, where the memory's writes show most (the ratio of the two
//    times is the memory's cost on a first run; written_MB is what the process wrote to files);
//    and JobCost: the memory's own time in a 1,000-cue job through a client that answers at once
//    (new texts, texts all found, the run that makes the file).
//  - RerunProcess: kotrel-srt-translate as a process of its own running a 1,000-cue file again,
//    every text found in the memory: what a user waits for, start and exit included.
//  - Lookup: a batch of 20 texts among 1,000,000 entries (found, not found), and opening such a
//    store, as every job does.
// Each memory lives in a folder of its own under the system's temporary folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>

#include "cli/cli.hpp"
#include "engine/job/srt_job.hpp"
#include "memory/memory_client.hpp"
#include "memory/translation_store.hpp"
#include "support/lambda_client.hpp"

#if defined(KOTREL_WITH_TRANSLATOR) && __has_include("support/fake_server.hpp")
#define KOTREL_BENCH_FAKE_SERVER 1
#include "engine/translation/google/google_client.hpp"
#include "support/fake_server.hpp"
#endif

namespace {

using namespace kotrel;
namespace fs = std::filesystem;

class DiscardBuf : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Bytes this process has handed to write calls so far (files and pipes; not sockets), or -1
// where the system does not say.
double bytes_written() {
  std::ifstream io("/proc/self/io");
  std::string name;
  double value = 0;
  while (io >> name >> value)
    if (name == "wchar:") return value;
  return -1;
}

class Folder {
 public:
  Folder()
      : path_(fs::temp_directory_path() / ("kotrel-bench-memory-" + std::to_string(::getpid()) +
                                           "-" + std::to_string(counter_++))) {
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string write(const std::string& name, const std::string& content) const {
    const std::string p = file(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// Every cue text differs, as in a real film; some hold numbers that the options change.
std::string make_srt(int cues) {
  const char* lines[] = {"I paid %d dollars for 3 tickets in 2019.", "We met %d times in 2020.",
                         "Chapter %d, page 118: \"Are you sure?\"", "Line %d of the film."};
  std::string out;
  for (int i = 1; i <= cues; ++i) {
    char text[128];
    std::snprintf(text, sizeof text, lines[i % 4], i);
    const int s = i * 3;
    char timing[64];
    std::snprintf(timing, sizeof timing, "%02d:%02d:%02d,100 --> %02d:%02d:%02d,900", s / 3600,
                  s / 60 % 60, s % 60, (s + 2) / 3600, (s + 2) / 60 % 60, (s + 2) % 60);
    out += std::to_string(i) + "\n" + timing + "\n" + text + "\n\n";
  }
  return out;
}

memory::StoreOptions store_in(const Folder& folder) {
  memory::StoreOptions options;
  options.file = folder.file("memory/translations.sqlite3");
  return options;
}

class DiscardingReporter : public JobReporter {
 public:
  void report(JobEvent event) override {
    if (const auto* failed = std::get_if<job_event::Failed>(&event))
      error = failed->reason.english();
  }
  std::string error;
};

constexpr int CUES = 1000;

// --- Rerun and FirstRun: the command as a user runs it ----------------------------------------

#ifdef KOTREL_BENCH_FAKE_SERVER
struct Service {
  Service() {
    server.set_latency(std::chrono::milliseconds(20));
    GoogleClientOptions options;
    options.base_url = server.base_url();
    google = std::make_shared<GoogleClientProvider>(options);
  }
  test::FakeServer server;
  std::shared_ptr<GoogleClientProvider> google;
};

// Runs kotrel-srt-translate in-process; returns the requests it sent.
std::size_t run_command(benchmark::State& state, Service& service,
                        const std::shared_ptr<const TranslationClientProvider>& memory,
                        std::vector<std::string> args) {
  DiscardBuf discard;
  std::ostream out(&discard), err(&discard);
  cli::CliContext context;
  context.memory_provider = memory;
  const std::size_t before = service.server.request_count();
  if (cli::run_cli(args, *service.google, out, err, context) != cli::EXIT_ALL_WRITTEN)
    state.SkipWithError("the command failed");
  return service.server.request_count() - before;
}

// Arg: 0 without the memory, 1 with it. The memory holds the file's texts from a first run
// (not timed); each timed run asks for other rules than the one before it.
void BM_RerunWithOtherOptions(benchmark::State& state) {
  Folder folder;
  Service service;
  const std::string in = folder.write("film.srt", make_srt(CUES));
  std::shared_ptr<const TranslationClientProvider> memory;
  if (state.range(0) == 1) {
    memory = std::make_shared<memory::MemoryProvider>(service.google, store_in(folder));
    run_command(state, service, memory, {"-q", in});
  }
  const std::vector<std::vector<std::string>> option_sets{
      {"--num4", "--num3"}, {"--num2", "--clean"}, {"--num4", "--num3", "--num2", "--clean"}, {}};
  std::size_t requests = 0;
  std::size_t n = 0;
  for (auto _ : state) {
    std::vector<std::string> args = option_sets[n++ % option_sets.size()];
    args.insert(args.end(), {"-q", "-o", folder.file("film_vi.srt"), in});
    requests += run_command(state, service, memory, args);
  }
  state.counters["requests_per_run"] =
      benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RerunWithOtherOptions)
    ->ArgName("memory")
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RerunWithOtherOptions)
    ->ArgName("memory")
    ->Arg(1)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Args: memory (0/1), pause in ms. Every run translates into a target that the memory has not
// seen, so each text is new to it: a new film. The memory exists (it is made before timing).
void BM_FirstRun(benchmark::State& state) {
  Service service;
  Folder folder;
  const std::string in = folder.write("film.srt", make_srt(CUES));
  const std::string pause = std::to_string(state.range(1));
  std::shared_ptr<const TranslationClientProvider> memory;
  if (state.range(0) == 1) {
    memory = std::make_shared<memory::MemoryProvider>(service.google, store_in(folder));
    run_command(state, service, memory,
                {"-q", "--pause-ms", "0", "-t", "vi-new", folder.write("tiny.srt", make_srt(1))});
  }
  std::size_t requests = 0;
  int n = 0;
  for (auto _ : state) {
    // A code the list lacks is still sent; the warning goes to the discarded log.
    const std::string target = "vi-r" + std::to_string(n++);
    requests += run_command(
        state, service, memory,
        {"-q", "--pause-ms", pause, "-t", target, "-o", folder.file("film_out.srt"), in});
  }
  state.counters["requests_per_run"] =
      benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstRun)
    ->ArgNames({"memory", "pause_ms"})
    ->Args({0, 300})
    ->Args({1, 300})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FirstRun)
    ->ArgNames({"memory", "pause_ms"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arg: memory (0/1). 20,000 texts, all new to the memory, at pause 0 against a service that
// answers at once: the memory's writes are all that differs between the two.
void BM_FirstRun20k(benchmark::State& state) {
  test::FakeServer server;
  GoogleClientOptions options;
  options.base_url = server.base_url();
  const auto google = std::make_shared<GoogleClientProvider>(options);
  Folder folder;
  const std::string in = folder.write("film.srt", make_srt(20'000));
  std::shared_ptr<const TranslationClientProvider> memory;
  if (state.range(0) == 1)
    memory = std::make_shared<memory::MemoryProvider>(google, store_in(folder));
  int n = 0;
  double written = 0;
  for (auto _ : state) {
    const std::string target = "vi-r" + std::to_string(n++);
    const double before = bytes_written();
    DiscardBuf discard;
    std::ostream out(&discard), err(&discard);
    cli::CliContext context;
    context.memory_provider = memory;
    if (cli::run_cli({"-q", "--pause-ms", "0", "-t", target, "-o", folder.file("film_out.srt"), in},
                     *google, out, err, context) != cli::EXIT_ALL_WRITTEN)
      state.SkipWithError("the command failed");
    written += bytes_written() - before;
  }
  state.counters["written_MB"] =
      benchmark::Counter(written / 1e6, benchmark::Counter::kAvgIterations);
  if (memory)
    state.counters["store_MB"] =
        static_cast<double>(fs::file_size(folder.file("memory/translations.sqlite3"))) / 1e6;
}
// CPU time of every thread (the fake service's included): steadier than wall time on a busy
// machine.
BENCHMARK(BM_FirstRun20k)
    ->ArgName("memory")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
#endif

// --- RerunProcess: the command as a process of its own ------------------------------------------

#if defined(KOTREL_BENCH_FAKE_SERVER) && defined(KOTREL_CLI_PATH)
// Runs the program with `args` and the environment given over the current one; returns its exit
// status (-1 when it could not be started or did not exit).
int run_process(const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& set_env) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = name == "KOTREL_CACHE" || name == "KOTREL_GOOGLE_API_KEY";
    for (const auto& [set_name, value] : set_env) replaced = replaced || name == set_name;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : set_env) env.push_back(name + "=" + value);
  std::vector<char*> argv{const_cast<char*>(KOTREL_CLI_PATH)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, KOTREL_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// User and system time of the child processes that ended so far, in ms.
double children_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A 1,000-cue file run again with the product's pause: every text is in the memory (from a run
// before timing), so no request is sent.
void BM_RerunProcess(benchmark::State& state) {
  test::FakeServer server;
  Folder folder;
  const std::string in = folder.write("film.srt", make_srt(CUES));
  const std::vector<std::pair<std::string, std::string>> env{
      {"KOTREL_CACHE_DIR", folder.file("memory")},
      {"KOTREL_TRANSLATE_ENDPOINT", server.base_url()}};
  const std::vector<std::string> args{"-q", "-o", folder.file("film_vi.srt"), in};
  if (run_process({"-q", "--pause-ms", "0", "-o", folder.file("film_vi.srt"), in}, env) != 0)
    state.SkipWithError("the first run failed");
  const std::size_t before = server.request_count();
  const double cpu_before = children_cpu_ms();
  for (auto _ : state)
    if (run_process(args, env) != 0) state.SkipWithError("the command failed");
  // The processes' own CPU time: steadier than wall time on a busy machine.
  state.counters["process_cpu_ms"] =
      benchmark::Counter(children_cpu_ms() - cpu_before, benchmark::Counter::kAvgIterations);
  state.counters["requests_per_run"] = benchmark::Counter(
      static_cast<double>(server.request_count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RerunProcess)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// --- JobCost: the memory's own time in a job -----------------------------------------------------

// Arg: 0 no memory; 1 texts new to an existing memory (each run into another target); 2 a run
// answered from the memory; 3 the very first run, which makes the memory's file.
void BM_JobCost(benchmark::State& state) {
  Folder folder;
  const std::string in = folder.write("film.srt", make_srt(CUES));
  const std::string out = folder.file("film_vi.srt");
  // Answers at once with the texts unchanged, named as a service so that the memory keeps them.
  auto instant = std::make_shared<test::LambdaProvider>(test::ClientCalls{}, "instant");
  const int mode = static_cast<int>(state.range(0));
  const memory::MemoryProvider memory(instant, store_in(folder));
  DiscardingReporter reporter;
  if (mode == 1 || mode == 2) run_task(in, out, "vi", {}, reporter, memory, {.batch_pause = {}});
  int n = 0;
  for (auto _ : state) {
    if (mode != 3) {
      const TranslationClientProvider& provider =
          mode == 0 ? static_cast<const TranslationClientProvider&>(*instant) : memory;
      const std::string target = mode == 1 ? "t" + std::to_string(n++) : "vi";
      run_task(in, out, target, {}, reporter, provider, {.batch_pause = {}});
      continue;
    }
    // A new folder for each first run; making and removing it is not timed.
    state.PauseTiming();
    auto empty = std::make_unique<Folder>();
    auto first = std::make_unique<memory::MemoryProvider>(instant, store_in(*empty));
    state.ResumeTiming();
    run_task(in, out, "vi", {}, reporter, *first, {.batch_pause = {}});
    state.PauseTiming();
    first.reset();
    empty.reset();
    state.ResumeTiming();
  }
  if (!reporter.error.empty()) state.SkipWithError(reporter.error.c_str());
}
BENCHMARK(BM_JobCost)
    ->ArgName("mode")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- Lookup among a million entries ------------------------------------------------------------

constexpr int ENTRIES = 1'000'000;

std::string entry_source(int n) {
  return "Subtitle line number " + std::to_string(n) + ", as a film would have it.";
}

// Filled once for all lookup benchmarks: a million entries of one service and target.
const Folder& million_store() {
  static Folder folder;
  static const bool filled = [] {
    memory::TranslationStore store(store_in(folder), "bench-service", "vi");
    constexpr int PER_SAVE = 10'000;
    std::vector<std::string> sources, translations;
    for (int first = 0; first < ENTRIES; first += PER_SAVE) {
      sources.clear();
      translations.clear();
      for (int n = first; n < first + PER_SAVE; ++n) {
        sources.push_back(entry_source(n));
        translations.push_back("vi: " + sources.back());
      }
      std::vector<std::pair<std::string_view, std::string_view>> fresh;
      for (std::size_t i = 0; i < sources.size(); ++i)
        fresh.emplace_back(sources[i], translations[i]);
      store.save(fresh, {});
    }
    return store.entry_count() == ENTRIES;
  }();
  if (!filled) std::abort();
  return folder;
}

// Arg: 1 the texts are there, 0 they are not. Counts per text.
void BM_Lookup(benchmark::State& state) {
  const Folder& folder = million_store();
  memory::TranslationStore store(store_in(folder), "bench-service", "vi");
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pick(0, ENTRIES - 1);
  std::vector<std::string> batch(20);
  std::size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& text : batch)
      text = entry_source(state.range(0) == 1 ? pick(random) : ENTRIES + pick(random));
    const std::vector<std::string_view> views(batch.begin(), batch.end());
    state.ResumeTiming();
    for (const auto& t : store.find(views)) found += t.has_value();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 20);
  state.counters["found_share"] =
      static_cast<double>(found) / (static_cast<double>(state.iterations()) * 20);
  state.counters["file_MB"] =
      static_cast<double>(fs::file_size(folder.file("memory/translations.sqlite3"))) / 1e6;
}
BENCHMARK(BM_Lookup)->ArgName("present")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// What every job pays at its start to open a store of a million entries.
void BM_OpenMillionStore(benchmark::State& state) {
  const Folder& folder = million_store();
  for (auto _ : state) {
    memory::TranslationStore store(store_in(folder), "bench-service", "vi");
    benchmark::DoNotOptimize(&store);
  }
}
BENCHMARK(BM_OpenMillionStore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
