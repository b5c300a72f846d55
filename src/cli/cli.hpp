// The kotrel-srt-translate command: a batch run of translation jobs over its arguments that
// reports to injected streams, so the whole command can run in-process in tests.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

#include "cli/options.hpp"
#include "cli/output_plan.hpp"

namespace kotrel {
class TranslationClientProvider;
}  // namespace kotrel

namespace kotrel::cli {

// What the command needs of its surroundings besides streams and provider.
struct CliContext {
  // Standard error is a terminal: with --quiet a progress bar shows how far the run is.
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
