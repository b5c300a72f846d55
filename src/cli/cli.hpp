// The kotrel-srt-translate command: its arguments, and a batch run of translation jobs over them
// that reports to injected streams, so the whole command can run in-process in tests.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job/srt_job.hpp"
#include "engine/translation/output_name.hpp"

namespace kotrel {
class TargetCatalogue;
class TranslationClientProvider;
}  // namespace kotrel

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

// The target a run translates into. `known` is false for a service code the catalogue lacks.
struct ResolvedTarget {
  std::string label;
  std::string code;
  std::string suffix;
  bool known = true;
  bool operator==(const ResolvedTarget&) const = default;
};

// Finds a target given as a catalogue label, a service code or a language name (the last two
// in any letter case). A code the catalogue lacks is accepted when it looks like one, with the
// suffix rule of a catalogue built from the service. Throws UsageError for anything else.
ResolvedTarget resolve_target(const TargetCatalogue& catalogue, std::string_view requested);
// The same for --source (not "auto"), with its own message.
ResolvedTarget resolve_source(const TargetCatalogue& catalogue, std::string_view requested);

// The output path used when -o is not given: the window's suggestion for a .srt input, else the
// input with "_<suffix>.srt" (media style: ".<code>.srt") appended. Throws UsageError for a tag
// unfit for a file name.
std::string default_output_path(const std::string& input, const ResolvedTarget& target,
                                const TargetCatalogue& catalogue,
                                NameStyle style = NameStyle::underscore);

// The --help text.
std::string usage_text();

// What the command needs of its surroundings besides streams and provider.
struct CliContext {
  // Standard error is a terminal: with --quiet a progress bar replaces the block lines.
  bool err_is_terminal = false;
  // Standard output is a terminal: results there (the service check, the language list,
  // subtitles of -o -) get the log's escaping of control characters.
  bool out_is_terminal = false;
  // Time source of the progress bar; steady_clock::now when empty.
  std::function<std::chrono::steady_clock::time_point()> clock{};
  // Requested when the user interrupts the command; the running job stops, nothing is written.
  std::stop_token stop{};
  // The provider with a translation memory around it, which the jobs use unless --no-cache is
  // given; empty: the jobs use the provider as given. Languages are always asked of the latter.
  std::shared_ptr<const TranslationClientProvider> memory_provider{};
};

// Runs the whole command: results (written paths, catalogue, help) on `out`, the jobs' log and
// every message on `err`. Returns the exit status.
int run_cli(const std::vector<std::string>& args, const TranslationClientProvider& provider,
            std::ostream& out, std::ostream& err, const CliContext& context = {});

}  // namespace kotrel::cli
