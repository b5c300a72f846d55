#include "cli/cli.hpp"

#include <memory>
#include <optional>

#include "cli/progress_bar.hpp"
#include "cli/reporter.hpp"
#include "cli/service_check.hpp"
#include "cli/terminal_text.hpp"
#include "engine/cancellation.hpp"
#include "engine/job/job_events.hpp"
#include "engine/text/unicode_text.hpp"
#include "engine/translation/target_languages.hpp"
#include "engine/translation/translation_client.hpp"
#include "platform/paths.hpp"
#include "version.hpp"

namespace kotrel::cli {

int run_cli(const std::vector<std::string>& args, const TranslationClientProvider& provider,
            std::ostream& raw_out, std::ostream& raw_err, const CliContext& context) {
  // On a terminal, control characters in subtitle texts, answers and file names are shown, not
  // obeyed; the progress bar alone writes to the terminal directly.
  ControlEscapingBuffer escaping(raw_err.rdbuf());
  std::ostream escaped_err(&escaping);
  std::ostream& err = context.err_is_terminal ? escaped_err : raw_err;
  ControlEscapingBuffer out_escaping(raw_out.rdbuf());
  std::ostream escaped_out(&out_escaping);
  escaped_out.setstate(raw_out.rdstate());
  std::ostream& out = context.out_is_terminal ? escaped_out : raw_out;

  auto usage_failure = [&](const std::vector<std::string>& messages) {
    for (const auto& m : messages) err << PROGRAM_NAME << ": " << m << '\n';
    err << "Try '" << PROGRAM_NAME << " --help' for more information.\n";
    return EXIT_USAGE;
  };

  CliOptions options;
  try {
    options = parse_args(args);
  } catch (const UsageError& e) {
    return usage_failure({e.what()});
  }
  // What goes to standard output is the result: a failed write there is a failed run.
  auto result_written = [&](int status) {
    out.flush();
    raw_out.flush();
    if (!out || !raw_out) {
      err << PROGRAM_NAME << ": could not write to standard output\n" << std::flush;
      return status == EXIT_ALL_WRITTEN || status == EXIT_SOME_UNTRANSLATED ? EXIT_JOB_FAILED
                                                                            : status;
    }
    return status;
  };
  if (options.help) {
    out << usage_text();
    return result_written(EXIT_ALL_WRITTEN);
  }
  if (options.version) {
    out << PROGRAM_NAME << ' ' << KOTREL_VERSION << '\n';
    return result_written(EXIT_ALL_WRITTEN);
  }
  // The service's language list is outside text: what it holds that is no language is said once.
  auto languages_of = [&](const TranslationClientProvider& p) {
    return get_all_target_languages(
        p, [&](const std::string& line) { err << PROGRAM_NAME << ": warning: " << line << '\n'; });
  };
  if (options.check_service) {
    // A code is sent as given, so the check makes no request for the language list first.
    std::string target = options.target;
    if (!looks_like_service_code(target)) {
      try {
        target = resolve_target(languages_of(provider), target).code;
      } catch (const UsageError& e) {
        return usage_failure({e.what()});
      }
    }
    try {
      return result_written(check_service(provider, target, out, context.stop));
    } catch (const Cancelled&) {
      err << PROGRAM_NAME << ": interrupted\n" << std::flush;
      return EXIT_INTERRUPTED;
    }
  }

  // Built as the window builds it, so labels, codes and suffixes agree between the two.
  const TargetCatalogue catalogue = languages_of(provider);
  if (options.list_languages) {
    for (const auto& e : catalogue.entries())
      out << e.label << '\t' << e.code << '\t' << e.suffix << '\n';
    return result_written(EXIT_ALL_WRITTEN);
  }

  ResolvedTarget target;
  std::optional<ResolvedTarget> source;
  try {
    target = resolve_target(catalogue, options.target);
    if (ascii_lower(options.source) != "auto") source = resolve_source(catalogue, options.source);
  } catch (const UsageError& e) {
    return usage_failure({e.what()});
  }
  if (source) options.rules.source_code = source->code;
  std::vector<PlannedJob> jobs;
  std::vector<std::string> skipped;
  try {
    if (auto problems = plan_jobs(options, target, catalogue, jobs, skipped); !problems.empty())
      return usage_failure(problems);
  } catch (const UsageError& e) {
    return usage_failure({e.what()});
  }
  // Quiet, a run says only what failed and how it ended.
  const bool quiet = options.quiet;
  if (!quiet) {
    for (const auto& line : skipped) err << line << '\n';
    if (!skipped.empty() && !jobs.empty()) err << '\n';
  }
  if (jobs.empty()) {
    err << "Nothing to translate: every input was skipped.\n" << std::flush;
    return result_written(EXIT_ALL_WRITTEN);
  }

  if (!provider.available()) {
    err << PROGRAM_NAME
        << ": the translation client is not available in this build; nothing was translated\n";
    return EXIT_JOB_FAILED;
  }
  if (!target.known)
    err << PROGRAM_NAME << ": warning: " << platform::quoted(target.code)
        << " is not in the target-language list; passing it to the translation service as given\n";
  if (source && !source->known)
    err << PROGRAM_NAME << ": warning: " << platform::quoted(source->code)
        << " is not in the language list; passing it to the translation service as given\n";

  const TranslationClientProvider& job_provider =
      context.memory_provider && !options.no_cache ? *context.memory_provider : provider;

  std::unique_ptr<ProgressBar> bar;
  if (options.quiet && context.err_is_terminal)
    bar = std::make_unique<ProgressBar>(raw_err, context.clock);
  CliReporter reporter(err, options.quiet, bar.get());

  std::vector<std::string> failed;
  std::size_t with_untranslated = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const PlannedJob& job = jobs[i];
    if (context.stop.stop_requested()) {
      err << PROGRAM_NAME << ": interrupted before " << platform::quoted(job.input) << '\n'
          << std::flush;
      return result_written(EXIT_INTERRUPTED);
    }
    if (!quiet) {
      if (i > 0) err << '\n';
      format_header_lines(job.input, job.output, target.label, target.code,
                          [&](const std::string& line) { err << line << '\n'; });
    }
    reporter.begin(job.input, job.output == STANDARD_STREAM,
                   bar ? progress_label(job.input, i + 1, jobs.size()) : std::string());
    JobContext job_context{.batch_pause = options.pause, .stop = context.stop};
    job_context.streams = {job.input == STANDARD_STREAM, job.output == STANDARD_STREAM};
    if (context.out_is_terminal)
      job_context.streams.stdout_filter = [](std::string_view text) {
        return escape_controls_in_lines(text);
      };
    run_task(job.input, job.output, target.code, options.rules, reporter, job_provider,
             job_context);
    if (reporter.cancelled()) {
      err << PROGRAM_NAME << ": interrupted; " << platform::quoted(job.output)
          << " was not written\n"
          << std::flush;
      return result_written(EXIT_INTERRUPTED);
    }
    if (reporter.succeeded()) {
      // Written to standard output, the subtitles are the result there, without a path after them.
      if (job.output != STANDARD_STREAM) out << printable_path(job.output) << '\n' << std::flush;
      if (reporter.untranslated() > 0) ++with_untranslated;
    } else {
      failed.push_back(job.input);
      // Most descriptions name the input already; the path is printed once.
      const bool names_input =
          reporter.error().find(platform::quoted(job.input)) != std::string::npos;
      err << PROGRAM_NAME << ": " << (names_input ? "" : job.input + ": ") << reporter.error()
          << '\n';
    }
  }

  if (jobs.size() > 1) {
    if (!quiet) err << '\n';
    if (failed.empty()) {
      err << "All " << jobs.size() << " files translated.";
      if (!skipped.empty()) err << ' ' << skipped.size() << " skipped.";
      err << '\n';
    } else {
      err << PROGRAM_NAME << ": " << failed.size() << " of " << jobs.size() << " files failed:";
      for (const auto& f : failed) err << ' ' << f;
      err << '\n';
    }
  }
  err.flush();
  if (!failed.empty()) return result_written(EXIT_JOB_FAILED);
  return result_written(with_untranslated > 0 ? EXIT_SOME_UNTRANSLATED : EXIT_ALL_WRITTEN);
}

}  // namespace kotrel::cli
