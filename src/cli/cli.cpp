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

namespace {

// What every mode of the command shares: its two streams and the ways a run ends. On a terminal,
// control characters in subtitle texts, answers and file names are shown, not obeyed; the
// progress bar alone writes to the terminal directly.
class Session {
 public:
  Session(std::ostream& raw_out, std::ostream& raw_err, const CliContext& context)
      : context_(context),
        raw_out_(raw_out),
        raw_err_(raw_err),
        err_escaping_(raw_err.rdbuf()),
        escaped_err_(&err_escaping_),
        out_escaping_(raw_out.rdbuf()),
        escaped_out_(&out_escaping_) {
    escaped_out_.setstate(raw_out.rdstate());
  }

  const CliContext& context() const { return context_; }
  std::ostream& out() { return context_.out_is_terminal ? escaped_out_ : raw_out_; }
  std::ostream& err() { return context_.err_is_terminal ? escaped_err_ : raw_err_; }
  std::ostream& raw_err() { return raw_err_; }

  // A wrong command line: its messages and a hint at --help.
  int usage_failure(const std::vector<std::string>& messages) {
    for (const auto& m : messages) err() << PROGRAM_NAME << ": " << m << '\n';
    err() << "Try '" << PROGRAM_NAME << " --help' for more information.\n";
    return EXIT_USAGE;
  }

  // What goes to standard output is the result: a failed write there is a failed run.
  int result_written(int status) {
    out().flush();
    raw_out_.flush();
    if (!out() || !raw_out_) {
      err() << PROGRAM_NAME << ": could not write to standard output\n" << std::flush;
      return status == EXIT_ALL_WRITTEN || status == EXIT_SOME_UNTRANSLATED ? EXIT_JOB_FAILED
                                                                            : status;
    }
    return status;
  }

  // The service's language list is outside text: what it holds that is no language is said once.
  TargetCatalogue languages_of(const TranslationClientProvider& provider) {
    return get_all_target_languages(provider, [this](const std::string& line) {
      err() << PROGRAM_NAME << ": warning: " << line << '\n';
    });
  }

 private:
  const CliContext& context_;
  std::ostream& raw_out_;
  std::ostream& raw_err_;
  ControlEscapingBuffer err_escaping_;
  std::ostream escaped_err_;
  ControlEscapingBuffer out_escaping_;
  std::ostream escaped_out_;
};

// --check-service: the check of the provider's service, translating into the target.
int check_service_mode(Session& session, const CliOptions& options,
                       const TranslationClientProvider& provider) {
  // A code is sent as given, so the check makes no request for the language list first.
  std::string target = options.target;
  if (!looks_like_service_code(target)) {
    try {
      target = resolve_target(session.languages_of(provider), target).code;
    } catch (const UsageError& e) {
      return session.usage_failure({e.what()});
    }
  }
  try {
    return session.result_written(
        check_service(provider, target, session.out(), session.context().stop));
  } catch (const Cancelled&) {
    session.err() << PROGRAM_NAME << ": interrupted\n" << std::flush;
    return EXIT_INTERRUPTED;
  }
}

// --list-languages: the catalogue, one language a line.
int list_languages_mode(Session& session, const TargetCatalogue& catalogue) {
  for (const auto& e : catalogue.entries())
    session.out() << e.label << '\t' << e.code << '\t' << e.suffix << '\n';
  return session.result_written(EXIT_ALL_WRITTEN);
}

// What a translating run does: into which language, from which, and which jobs.
struct RunPlan {
  ResolvedTarget target;
  std::optional<ResolvedTarget> source;
  std::vector<PlannedJob> jobs;
  std::vector<std::string> skipped;
};

// Resolves the languages and plans every job. Returns the exit status of a run that ends here.
std::optional<int> plan_run(Session& session, CliOptions& options, const TargetCatalogue& catalogue,
                            RunPlan& plan) {
  try {
    plan.target = resolve_target(catalogue, options.target);
    if (ascii_lower(options.source) != "auto")
      plan.source = resolve_source(catalogue, options.source);
    if (plan.source) options.rules.source_code = plan.source->code;
    if (auto problems = plan_jobs(options, plan.target, catalogue, plan.jobs, plan.skipped);
        !problems.empty())
      return session.usage_failure(problems);
  } catch (const UsageError& e) {
    return session.usage_failure({e.what()});
  }
  // Quiet, a run says only what failed and how it ended.
  if (!options.quiet) {
    for (const auto& line : plan.skipped) session.err() << line << '\n';
    if (!plan.skipped.empty() && !plan.jobs.empty()) session.err() << '\n';
  }
  if (plan.jobs.empty()) {
    session.err() << "Nothing to translate: every input was skipped.\n" << std::flush;
    return session.result_written(EXIT_ALL_WRITTEN);
  }
  return std::nullopt;
}

// Says what the run is about to use that the catalogue does not know.
void warn_unlisted(Session& session, const RunPlan& plan) {
  if (!plan.target.known)
    session.err() << PROGRAM_NAME << ": warning: " << platform::quoted(plan.target.code)
                  << " is not in the target-language list; passing it to the translation service "
                     "as given\n";
  if (plan.source && !plan.source->known)
    session.err() << PROGRAM_NAME << ": warning: " << platform::quoted(plan.source->code)
                  << " is not in the language list; passing it to the translation service as "
                     "given\n";
}

// The line after several files: all translated, or which failed.
void print_summary(Session& session, const CliOptions& options, const RunPlan& plan,
                   const std::vector<std::string>& failed) {
  if (plan.jobs.size() < 2) return;
  std::ostream& err = session.err();
  if (!options.quiet) err << '\n';
  if (failed.empty()) {
    err << "All " << plan.jobs.size() << " files translated.";
    if (!plan.skipped.empty()) err << ' ' << plan.skipped.size() << " skipped.";
    err << '\n';
  } else {
    err << PROGRAM_NAME << ": " << failed.size() << " of " << plan.jobs.size() << " files failed:";
    for (const auto& f : failed) err << ' ' << f;
    err << '\n';
  }
}

// How a job of a run ended.
enum class JobEnd { written, untranslated, failed, interrupted };

// Runs job `index` of the plan, its log on standard error, the path it wrote on standard output.
JobEnd run_one(Session& session, const CliOptions& options, const RunPlan& plan, std::size_t index,
               CliReporter& reporter, bool with_bar, const TranslationClientProvider& provider) {
  const CliContext& context = session.context();
  std::ostream& err = session.err();
  const PlannedJob& job = plan.jobs[index];
  if (!options.quiet) {
    if (index > 0) err << '\n';
    format_header_lines(job.input, job.output, plan.target.label, plan.target.code,
                        [&err](const std::string& line) { err << line << '\n'; });
  }
  reporter.begin(job.input, job.output == STANDARD_STREAM,
                 with_bar ? progress_label(job.input, index + 1, plan.jobs.size()) : std::string());
  JobContext job_context{.batch_pause = options.pause, .stop = context.stop};
  job_context.streams = {job.input == STANDARD_STREAM, job.output == STANDARD_STREAM};
  if (context.out_is_terminal) job_context.streams.stdout_filter = escape_controls_in_lines;
  run_task(job.input, job.output, plan.target.code, options.rules, reporter, provider, job_context);
  if (reporter.cancelled()) {
    err << PROGRAM_NAME << ": interrupted; " << platform::quoted(job.output) << " was not written\n"
        << std::flush;
    return JobEnd::interrupted;
  }
  if (reporter.succeeded()) {
    // Written to standard output, the subtitles are the result there, without a path after them.
    if (job.output != STANDARD_STREAM)
      session.out() << printable_path(job.output) << '\n' << std::flush;
    return reporter.untranslated() > 0 ? JobEnd::untranslated : JobEnd::written;
  }
  // Most descriptions name the input already; the path is printed once.
  const bool names_input = reporter.error().find(platform::quoted(job.input)) != std::string::npos;
  err << PROGRAM_NAME << ": " << (names_input ? "" : job.input + ": ") << reporter.error() << '\n';
  return JobEnd::failed;
}

// Runs the planned jobs one after the other; a stop ends the run at once.
int run_jobs(Session& session, const CliOptions& options, const RunPlan& plan,
             const TranslationClientProvider& provider) {
  const CliContext& context = session.context();
  std::unique_ptr<ProgressBar> bar;
  if (options.quiet && context.err_is_terminal)
    bar = std::make_unique<ProgressBar>(session.raw_err(), context.clock);
  CliReporter reporter(session.err(), options.quiet, bar.get());

  std::vector<std::string> failed;
  std::size_t with_untranslated = 0;
  for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
    if (context.stop.stop_requested()) {
      session.err() << PROGRAM_NAME << ": interrupted before "
                    << platform::quoted(plan.jobs[i].input) << '\n'
                    << std::flush;
      return session.result_written(EXIT_INTERRUPTED);
    }
    switch (run_one(session, options, plan, i, reporter, bar != nullptr, provider)) {
      case JobEnd::interrupted:
        return session.result_written(EXIT_INTERRUPTED);
      case JobEnd::failed:
        failed.push_back(plan.jobs[i].input);
        break;
      case JobEnd::untranslated:
        ++with_untranslated;
        break;
      case JobEnd::written:
        break;
    }
  }
  print_summary(session, options, plan, failed);
  session.err().flush();
  if (!failed.empty()) return session.result_written(EXIT_JOB_FAILED);
  return session.result_written(with_untranslated > 0 ? EXIT_SOME_UNTRANSLATED : EXIT_ALL_WRITTEN);
}

// Translating: the inputs' jobs, planned first, with the translation memory unless --no-cache.
int translate_mode(Session& session, CliOptions& options, const TranslationClientProvider& provider,
                   const TargetCatalogue& catalogue) {
  RunPlan plan;
  if (std::optional<int> ended = plan_run(session, options, catalogue, plan)) return *ended;
  if (!provider.available()) {
    session.err()
        << PROGRAM_NAME
        << ": the translation client is not available in this build; nothing was translated\n";
    return EXIT_JOB_FAILED;
  }
  warn_unlisted(session, plan);
  const CliContext& context = session.context();
  const TranslationClientProvider& job_provider =
      context.memory_provider && !options.no_cache ? *context.memory_provider : provider;
  return run_jobs(session, options, plan, job_provider);
}

}  // namespace

int run_cli(const std::vector<std::string>& args, const TranslationClientProvider& provider,
            std::ostream& raw_out, std::ostream& raw_err, const CliContext& context) {
  Session session(raw_out, raw_err, context);
  CliOptions options;
  try {
    options = parse_args(args);
  } catch (const UsageError& e) {
    return session.usage_failure({e.what()});
  }
  if (options.help) {
    session.out() << usage_text();
    return session.result_written(EXIT_ALL_WRITTEN);
  }
  if (options.version) {
    session.out() << PROGRAM_NAME << ' ' << KOTREL_VERSION << '\n';
    return session.result_written(EXIT_ALL_WRITTEN);
  }
  if (options.check_service) return check_service_mode(session, options, provider);
  // Built as the window builds it, so labels, codes and suffixes agree between the two.
  const TargetCatalogue catalogue = session.languages_of(provider);
  if (options.list_languages) return list_languages_mode(session, catalogue);
  return translate_mode(session, options, provider, catalogue);
}

}  // namespace kotrel::cli
