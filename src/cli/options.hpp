// The kotrel-srt-translate command's options: what it accepts, their parsing and the --help text.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job/srt_job.hpp"
#include "engine/translation/output_name.hpp"

namespace kotrel::cli {

inline constexpr const char* PROGRAM_NAME = "kotrel-srt-translate";
// As an input, standard input; as the output (-o -), standard output.
inline constexpr std::string_view STANDARD_STREAM = "-";

// Exit statuses.
inline constexpr int EXIT_ALL_WRITTEN = 0;
inline constexpr int EXIT_JOB_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;
// Every file was written, but some blocks of some file kept their original text.
inline constexpr int EXIT_SOME_UNTRANSLATED = 3;
// The run was interrupted (the context's stop token); main reports it as 128 + the signal number.
inline constexpr int EXIT_INTERRUPTED = 130;

// Longest accepted --pause-ms, an hour: anything longer is a typo, not pacing.
inline constexpr long long MAX_PAUSE_MS = 3'600'000;

// A wrong command line; what() is one line for the user.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CliOptions {
  std::string target = "vi";
  // As given to --source (a code, label or name, or "auto"); resolved against the catalogue.
  std::string source = "auto";
  std::optional<std::string> output;
  NameStyle name_style = NameStyle::underscore;
  JobOptions rules;
  std::chrono::milliseconds pause = DEFAULT_BATCH_PAUSE;
  // -q: only failures and the summary (and a progress bar on a terminal); -v or neither: the log.
  bool quiet = false;
  // A season run again: skip inputs whose output exists, or (the default) replace it.
  bool skip_existing = false;
  bool overwrite = false;
  bool recursive = false;
  bool no_cache = false;
  bool list_languages = false;
  bool check_service = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> inputs;
};

// Parses the arguments that follow the program name. Throws UsageError.
CliOptions parse_args(const std::vector<std::string>& args);

// The --help text.
std::string usage_text();

}  // namespace kotrel::cli
