// A whole job on any input bytes: decode, cut into blocks, translate (identity), write.
// Checks the job's promises: exactly one outcome then finish; a written output is valid UTF-8
// ending in a line feed; a failure writes nothing; valid UTF-8 fails only as "not a SubRip file"
// or, when it holds ISO-2022 escape sequences, as damaged text of that encoding.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/job/srt_job.hpp"
#include "engine/text/unicode_text.hpp"
#include "engine/translation/translation_client.hpp"
#include "support/lambda_client.hpp"

using namespace kotrel;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct Outcome : LogReporter {
  void log_cb(const std::string& m) override {
    check(is_valid_utf8(m));
    check(!finished);
  }
  void prog_cb(long long c, long long t) override {
    check(c >= 1 && c <= t);
    check(!finished);
  }
  void done_cb(const std::string&) override {
    ++done;
    check(!finished);
  }
  void error_cb(const std::string& d) override {
    ++errors;
    description = d;
    check(!finished);
  }
  void finish_cb() override {
    check(!finished);
    finished = true;
  }
  int done = 0, errors = 0;
  bool finished = false;
  std::string description;
};

std::filesystem::path work_dir() {
  static const std::filesystem::path dir = [] {
    auto base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
    auto d = base / ("kotrel-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string in = (work_dir() / "in.srt").string();
  const std::string out = (work_dir() / "out.srt").string();
  std::filesystem::remove(out);
  { std::ofstream(in, std::ios::binary) << input; }

  static const test::LambdaProvider provider;  // answers at once with the texts unchanged
  Outcome outcome;
  run_task(in, out, "vi", JobOptions{.text_rules = {true, true, true, true}}, outcome, provider,
           JobContext{.batch_pause = std::chrono::milliseconds(0)});
  check(outcome.finished && outcome.done + outcome.errors == 1);

  if (outcome.done == 1) {
    std::ifstream f(out, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string written = ss.str();
    check(is_valid_utf8(written));
    check(!written.empty() && written.back() == '\n');
  } else {
    check(!std::filesystem::exists(out));
    check(!is_valid_utf8(input) || outcome.description.find("SubRip file") != std::string::npos ||
          outcome.description.find("escape sequences of ISO-2022") != std::string::npos);
  }
  return 0;
}
