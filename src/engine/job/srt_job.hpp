// One translation job: read an SRT file, translate its cue texts in batches, apply the text
// rules, write the result, and report through a JobReporter.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>

#include "engine/job/cue_layout.hpp"
#include "engine/job/job_events.hpp"
#include "engine/job/job_files.hpp"
#include "engine/subtitle/text_decoding.hpp"
#include "engine/text/number_rules.hpp"

namespace kotrel {

class TranslationClientProvider;

// The job options: the four text rules, the input's encoding ("auto" detects it), the output
// layout (cue_layout.hpp) and the language translated from ("auto": the service detects it).
struct JobOptions {
  TextRules text_rules{};
  std::string input_encoding = std::string(AUTO_ENCODING);
  LayoutOptions layout{};
  std::string source_code = "auto";
};

// Where a job reports: typed events (job_events.hpp), called on the job's thread. An
// implementation returns at once; the job never waits for a front end to show anything.
class JobReporter {
 public:
  virtual ~JobReporter() = default;
  virtual void report(JobEvent event) = 0;
};

// A reporter that receives the job's reports as English log lines and counts: the lines come from
// the shared formatter, so they are the same as the window's and the command line's.
class LogReporter : public JobReporter {
 public:
  void report(JobEvent event) final;

  virtual void log_cb(const std::string& message) = 0;
  virtual void prog_cb(long long current, long long total) = 0;
  virtual void done_cb(const std::string& out_file) = 0;
  virtual void error_cb(const std::string& description) = 0;
  virtual void cancel_cb() {}
  virtual void finish_cb() = 0;
};

inline constexpr std::size_t BATCH_SIZE = 20;
inline constexpr std::chrono::milliseconds DEFAULT_BATCH_PAUSE{300};

// How a job runs, besides what it translates: the pause after each batch (doubled after rate
// limits, see batch_pacing.hpp; also between the single calls of a failed batch once one of them
// has failed), and the token through which it is asked to stop (between
// batches, in pauses and retries, inside a transfer).
struct JobContext {
  std::chrono::milliseconds batch_pause = DEFAULT_BATCH_PAUSE;
  std::stop_token stop{};
  // How the job pauses after a batch; empty: a wait that ends early on a stop request.
  std::function<void(std::chrono::milliseconds)> pause{};
  // Standard input or output in place of the named files (the command line's "-").
  JobStreams streams{};
};

// Runs one job to its end on the calling thread. Never throws. A stopped job writes nothing.
void run_task(const std::string& in_file, const std::string& out_file,
              const std::string& target_code, const JobOptions& opts, JobReporter& reporter,
              const TranslationClientProvider& provider, const JobContext& context = {});

}  // namespace kotrel
