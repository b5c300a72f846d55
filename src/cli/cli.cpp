#include "cli/cli.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <utility>

#include "cli/progress_bar.hpp"
#include "cli/service_check.hpp"
#include "cli/terminal_text.hpp"
#include "engine/job/cancellation.hpp"
#include "engine/subtitle/text_decoding.hpp"
#include "engine/text/unicode_text.hpp"
#include "engine/translation/output_name.hpp"
#include "engine/translation/target_languages.hpp"
#include "engine/translation/translation_client.hpp"
#include "platform/paths.hpp"
#include "version.hpp"

namespace kotrel::cli {

namespace fs = std::filesystem;

namespace {

enum class Opt {
  target,
  output,
  num4,
  num3,
  num2,
  clean,
  keep_lines,
  bilingual,
  sentences,
  source,
  name_style,
  encoding,
  pause,
  no_cache,
  skip_existing,
  overwrite,
  recursive,
  list,
  check,
  quiet,
  help,
  version
};

struct OptionSpec {
  Opt id;
  char short_name;  // '\0' when the option has no short form
  std::string_view long_name;
  bool takes_value;
};

constexpr OptionSpec OPTIONS[] = {
    {Opt::target, 't', "target", true},
    {Opt::output, 'o', "output", true},
    {Opt::num4, '\0', "num4", false},
    {Opt::num3, '\0', "num3", false},
    {Opt::num2, '\0', "num2", false},
    {Opt::clean, '\0', "clean", false},
    {Opt::keep_lines, '\0', "keep-line-breaks", false},
    {Opt::bilingual, '\0', "bilingual", false},
    {Opt::sentences, '\0', "sentences", false},
    {Opt::source, '\0', "source", true},
    {Opt::name_style, '\0', "name-style", true},
    {Opt::encoding, '\0', "encoding", true},
    {Opt::pause, '\0', "pause-ms", true},
    {Opt::no_cache, '\0', "no-cache", false},
    {Opt::skip_existing, '\0', "skip-existing", false},
    {Opt::overwrite, '\0', "overwrite", false},
    {Opt::recursive, '\0', "recursive", false},
    {Opt::list, '\0', "list-languages", false},
    {Opt::quiet, 'q', "quiet", false},
    {Opt::help, 'h', "help", false},
    {Opt::version, '\0', "version", false},
    {Opt::check, '\0', "check-service", false},
};

const OptionSpec* find_long(std::string_view name) {
  for (const auto& o : OPTIONS)
    if (o.long_name == name) return &o;
  return nullptr;
}

const OptionSpec* find_short(char c) {
  for (const auto& o : OPTIONS)
    if (o.short_name != '\0' && o.short_name == c) return &o;
  return nullptr;
}

std::chrono::milliseconds parse_pause(const std::string& value) {
  const bool digits_only =
      !value.empty() && value.size() <= 7 &&
      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits_only) {
    long long ms = std::stoll(value);
    if (ms <= MAX_PAUSE_MS) return std::chrono::milliseconds(ms);
  }
  throw UsageError("invalid --pause-ms value '" + value +
                   "' (a whole number of milliseconds, 0 to " + std::to_string(MAX_PAUSE_MS) + ")");
}

void apply_option(CliOptions& options, const OptionSpec& definition, const std::string& value) {
  switch (definition.id) {
    case Opt::target:
      options.target = value;
      break;
    case Opt::output:
      options.output = value;
      break;
    case Opt::num4:
      options.rules.num4 = true;
      break;
    case Opt::num3:
      options.rules.num3 = true;
      break;
    case Opt::num2:
      options.rules.num2 = true;
      break;
    case Opt::clean:
      options.rules.clean = true;
      break;
    case Opt::keep_lines:
      options.rules.layout.keep_line_breaks = true;
      break;
    case Opt::bilingual:
      options.rules.layout.bilingual = true;
      break;
    case Opt::sentences:
      options.rules.layout.sentences = true;
      break;
    case Opt::source:
      options.source = value;
      break;
    case Opt::name_style:
      if (value == "underscore")
        options.name_style = NameStyle::underscore;
      else if (value == "media")
        options.name_style = NameStyle::media;
      else
        throw UsageError("invalid --name-style value '" + value + "' (underscore or media)");
      break;
    case Opt::encoding:
      if (!is_known_encoding(value))
        throw UsageError("unknown encoding '" + value +
                         "' (auto, or a name such as UTF-8, windows-1251, GB18030, UTF-16LE)");
      options.rules.input_encoding = value;
      break;
    case Opt::pause:
      options.pause = parse_pause(value);
      break;
    case Opt::no_cache:
      options.no_cache = true;
      break;
    case Opt::skip_existing:
      options.skip_existing = true;
      break;
    case Opt::overwrite:
      options.overwrite = true;
      break;
    case Opt::recursive:
      options.recursive = true;
      break;
    case Opt::list:
      options.list_languages = true;
      break;
    case Opt::check:
      options.check_service = true;
      break;
    case Opt::quiet:
      options.quiet = true;
      break;
    case Opt::help:
      options.help = true;
      break;
    case Opt::version:
      options.version = true;
      break;
  }
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The same file, however it is spelled: "a.srt", "./a.srt" and a symlink to it agree.
std::string path_key(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(platform::to_fs_path(path), ec);
  if (ec) return path;
  fs::path canonical = fs::weakly_canonical(abs, ec);
  return platform::to_utf8(ec ? abs.lexically_normal() : canonical);
}

std::string in_quotes(const std::string& text) {
  return "'" + text + "'";
}

// Writes the job's reports to standard error; with a progress bar, block lines become bar steps.
class CliReporter : public JobReporter {
 public:
  CliReporter(std::ostream& err, bool quiet, ProgressBar* bar)
      : err_(err), quiet_(quiet), bar_(bar) {}

  void begin(bool to_standard_output) {
    to_standard_output_ = to_standard_output;
    succeeded_ = false;
    cancelled_ = false;
    untranslated_ = 0;
    error_.clear();
    if (bar_) bar_->start();
  }

  void report(JobEvent event) override {
    if (const auto* cue = std::get_if<job_event::CueDone>(&event)) {
      if (!quiet_) write_line(cue_line(*cue));
      if (bar_) bar_->update(cue->index, cue->total);
      return;
    }
    if (to_standard_output_ && std::holds_alternative<job_event::Done>(event)) {
      show_line(std::string(HYPHEN_LINE));
      show_line("DONE! Wrote the subtitles to standard output.");
    } else {
      format_log_lines(event, [this](const std::string& line) { show_line(line); });
    }
    if (std::holds_alternative<job_event::Done>(event)) {
      succeeded_ = true;
    } else if (const auto* failed = std::get_if<job_event::Failed>(&event)) {
      error_ = failed->reason.description;
    } else if (const auto* kept = std::get_if<job_event::Untranslated>(&event)) {
      untranslated_ = kept->count;
    } else if (std::holds_alternative<job_event::Cancelled>(event)) {
      cancelled_ = true;
    } else if (std::holds_alternative<job_event::Finished>(event)) {
      if (bar_) bar_->finish();
      err_.flush();
    }
  }

  bool succeeded() const { return succeeded_; }
  bool cancelled() const { return cancelled_; }
  long long untranslated() const { return untranslated_; }
  const std::string& error() const { return error_; }

 private:
  // A line about the job as a whole, kept clear of the progress bar.
  void show_line(const std::string& message) {
    if (bar_ && bar_->drawn()) {
      // A finished bar stays above the closing lines; an unfinished one moves below the line.
      if (bar_->complete()) {
        bar_->finish();
      } else {
        bar_->clear();
        write_line(message);
        bar_->redraw();
        return;
      }
    }
    write_line(message);
  }

  void write_line(const std::string& message) {
    std::string line;
    line.reserve(message.size() + 1);
    line += message;
    line += '\n';
    err_ << line;  // one write per line: standard error is unbuffered
  }

  std::ostream& err_;
  bool quiet_;
  ProgressBar* bar_;
  bool to_standard_output_ = false;
  bool succeeded_ = false;
  bool cancelled_ = false;
  long long untranslated_ = 0;
  std::string error_;
};

struct PlannedJob {
  std::string input;
  std::string output;
};

// The folder's .srt files in name order; below it too with --recursive.
std::vector<std::string> subtitle_files_in(const std::string& folder, bool recursive) {
  std::vector<std::string> found;
  auto take = [&](const fs::directory_entry& entry) {
    std::error_code ec;
    if (entry.is_regular_file(ec) &&
        ascii_lower(platform::to_utf8(entry.path().extension())) == ".srt")
      found.push_back(platform::to_utf8(entry.path()));
  };
  std::error_code ec;
  const auto options = fs::directory_options::skip_permission_denied;
  if (recursive) {
    for (fs::recursive_directory_iterator it(platform::to_fs_path(folder), options, ec), end;
         !ec && it != end; it.increment(ec))
      take(*it);
  } else {
    for (fs::directory_iterator it(platform::to_fs_path(folder), options, ec), end;
         !ec && it != end; it.increment(ec))
      take(*it);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Whether `input` is what this program writes for the target, in either name style (ep1_vi.srt,
// ep1.vi.srt): its own default output name.
bool is_translation_for(const std::string& input, const ResolvedTarget& target,
                        const TargetCatalogue& catalogue) {
  const std::string key = path_key(input);
  for (auto [tag, style] : {std::pair{&target.suffix, NameStyle::underscore},
                            std::pair{&target.code, NameStyle::media}}) {
    auto name = suggest_output_path(input, *tag, catalogue, style);
    if (name && path_key(*name) == key) return true;
  }
  return false;
}

// Decides every job's output and returns the reasons not to start, if any. `skipped` gets one
// line for each input left out.
std::vector<std::string> plan_jobs(const CliOptions& options, const ResolvedTarget& target,
                                   const TargetCatalogue& catalogue, std::vector<PlannedJob>& jobs,
                                   std::vector<std::string>& skipped) {
  std::vector<std::string> problems;
  std::vector<std::string> files;
  bool from_folder = false;
  for (const auto& input : options.inputs) {
    if (input == STANDARD_STREAM) {
      // Alone, standard input is translated to standard output unless -o names a file.
      if (options.inputs.size() == 1)
        jobs.push_back({input, options.output.value_or(std::string(STANDARD_STREAM))});
      else
        problems.push_back("standard input ('-') must be the only input");
      continue;
    }
    std::error_code ec;
    fs::file_status st = fs::status(platform::to_fs_path(input), ec);
    if (input.empty() || !fs::exists(st)) {
      problems.push_back("cannot find input file " + in_quotes(input));
    } else if (fs::is_directory(st)) {
      if (options.output) {
        problems.push_back(in_quotes(input) +
                           " is a folder; -o/--output needs a single input file");
        continue;
      }
      auto found = subtitle_files_in(input, options.recursive);
      if (found.empty())
        problems.push_back("the folder " + in_quotes(input) + " holds no .srt files" +
                           (options.recursive ? "" : " (--recursive looks in its sub-folders)"));
      files.insert(files.end(), found.begin(), found.end());
      from_folder = true;
    } else {
      files.push_back(input);
    }
  }
  if (!problems.empty()) return problems;

  // Run again over a season, the earlier outputs are among the inputs; a single file given by
  // itself is still refused below, since it was named on purpose.
  const bool season = from_folder || files.size() > 1;
  for (const auto& input : files) {
    if (!options.output && season && is_translation_for(input, target, catalogue)) {
      skipped.push_back("Skipped " + in_quotes(input) + ": a translation into " + target.label +
                        " made by this program");
      continue;
    }
    const std::string output =
        options.output ? *options.output
                       : default_output_path(input, target, catalogue, options.name_style);
    std::error_code ec;
    if (options.skip_existing && output != STANDARD_STREAM &&
        fs::exists(platform::to_fs_path(output), ec)) {
      skipped.push_back("Skipped " + in_quotes(input) + ": " + in_quotes(output) +
                        " exists (--skip-existing)");
      continue;
    }
    jobs.push_back({input, output});
  }
  if (!problems.empty()) return problems;

  std::map<std::string, const PlannedJob*> by_input;
  for (const auto& job : jobs)
    if (!by_input.emplace(path_key(job.input), &job).second)
      problems.push_back(in_quotes(job.input) + " is given more than once");
  if (!problems.empty()) return problems;

  std::map<std::string, const PlannedJob*> by_output;
  for (const auto& job : jobs) {
    const std::string key = path_key(job.output);
    // An explicit -o may name its input: the user asked to replace it. Standard input and output
    // are two streams, whatever they share as a name.
    if (!options.output && job.output != STANDARD_STREAM) {
      auto same = by_input.find(key);
      if (same != by_input.end() && same->second == &job)
        problems.push_back("the default output name for " + in_quotes(job.input) +
                           " is the input file itself; choose another with -o (or give -o " +
                           in_quotes(job.input) + " to replace it)");
      else if (same != by_input.end())
        problems.push_back("the output for " + in_quotes(job.input) +
                           " would overwrite the input " + in_quotes(same->second->input) +
                           "; translate them in separate runs");
    }
    auto [it, inserted] = by_output.emplace(key, &job);
    if (!inserted)
      problems.push_back(in_quotes(it->second->input) + " and " + in_quotes(job.input) +
                         " would both be written to " + in_quotes(job.output));
  }
  return problems;
}

}  // namespace

CliOptions parse_args(const std::vector<std::string>& args) {
  CliOptions options;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg[1] == '-') {
      const std::size_t eq = arg.find('=');
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionSpec* definition = find_long(name);
      if (!definition) throw UsageError("unknown option '--" + name + "'");
      std::string value;
      if (eq != std::string::npos) {
        if (!definition->takes_value) throw UsageError("option '--" + name + "' takes no value");
        value = arg.substr(eq + 1);
      } else if (definition->takes_value) {
        if (i + 1 >= args.size()) throw UsageError("option '--" + name + "' needs a value");
        value = args[++i];
      }
      apply_option(options, *definition, value);
      continue;
    }
    // A cluster of short options ("-qt vi", "-tvi").
    for (std::size_t j = 1; j < arg.size(); ++j) {
      const OptionSpec* definition = find_short(arg[j]);
      if (!definition) throw UsageError(std::string("unknown option '-") + arg[j] + "'");
      if (!definition->takes_value) {
        apply_option(options, *definition, "");
        continue;
      }
      std::string value;
      if (j + 1 < arg.size())
        value = arg.substr(j + 1);
      else if (i + 1 < args.size())
        value = args[++i];
      else
        throw UsageError(std::string("option '-") + arg[j] + "' needs a value");
      apply_option(options, *definition, value);
      break;
    }
  }

  if (options.output && options.output->empty()) throw UsageError("the output path is empty");
  if (options.skip_existing && options.overwrite)
    throw UsageError("--skip-existing and --overwrite cannot be used together");
  if (options.check_service && !options.inputs.empty() && !options.help && !options.version)
    throw UsageError("--check-service takes no input files");
  if (!options.help && !options.version && !options.list_languages && !options.check_service) {
    if (options.inputs.empty()) throw UsageError("no input file given");
    if (options.output && options.inputs.size() > 1)
      throw UsageError("-o/--output needs a single input file (" +
                       std::to_string(options.inputs.size()) + " given)");
  }
  return options;
}

ResolvedTarget resolve_target(const TargetCatalogue& catalogue, std::string_view requested) {
  if (requested.empty()) throw UsageError("the target language is empty");
  auto found = [](const CatalogueEntry& e) {
    return ResolvedTarget{e.label, e.code, e.suffix, true};
  };

  if (const CatalogueEntry* e = catalogue.find(requested)) return found(*e);
  for (const auto& e : catalogue.entries())
    if (e.code == requested) return found(e);
  const std::string lower_requested = ascii_lower(requested);
  for (const auto& e : catalogue.entries())
    if (ascii_lower(e.code) == lower_requested) return found(e);
  // "japanese" or "vietnamese (vi)": a label or its language name in any letter case.
  if (is_valid_utf8(requested)) {
    const std::string folded = to_lower(requested);
    auto name_of = [](const std::string& label, const CatalogueEntry& e) {
      const std::string code_part = " (" + to_lower(e.code) + ")";
      return label.ends_with(code_part) ? label.substr(0, label.size() - code_part.size()) : label;
    };
    for (const auto& e : catalogue.entries()) {
      const std::string label = to_lower(e.label);
      if (folded == label || folded == name_of(label, e)) return found(e);
    }
    // "chinese" names no entry but the variants "Chinese (Simplified)" and "Chinese
    // (Traditional)": none is picked for the user, they are listed.
    std::vector<std::string> variants;
    for (const auto& e : catalogue.entries())
      if (name_of(to_lower(e.label), e).starts_with(folded + " (")) variants.push_back(e.label);
    if (!variants.empty()) {
      std::string listed = variants.front();
      for (std::size_t i = 1; i < variants.size(); ++i)
        listed += (i + 1 == variants.size() ? " or " : ", ") + variants[i];
      throw UsageError((variants.size() > 1 ? "ambiguous" : "unknown") +
                       std::string(" target language '") + std::string(requested) +
                       "': did you mean " + listed + "?");
    }
  }

  // The service knows more languages than any fixed list; let a well-formed code through.
  if (looks_like_service_code(requested)) {
    std::string suffix;
    for (char c : requested)
      if (c != '-') suffix += c;
    return ResolvedTarget{std::string(requested), std::string(requested), ascii_lower(suffix),
                          false};
  }
  throw UsageError("unknown target language '" + std::string(requested) +
                   "' (see --list-languages)");
}

ResolvedTarget resolve_source(const TargetCatalogue& catalogue, std::string_view requested) {
  try {
    return resolve_target(catalogue, requested);
  } catch (const UsageError&) {
    throw UsageError("unknown source language '" + std::string(requested) +
                     "' (auto, or a language of --list-languages)");
  }
}

std::string default_output_path(const std::string& input, const ResolvedTarget& target,
                                const TargetCatalogue& catalogue, NameStyle style) {
  const bool media = style == NameStyle::media;
  const std::string& tag = media ? target.code : target.suffix;
  if (!is_safe_suffix(tag))
    throw UsageError("the target's file-name " + std::string(media ? "code " : "suffix ") +
                     in_quotes(tag) + " cannot be part of a file name; choose the output with -o");
  if (auto suggested = suggest_output_path(input, tag, catalogue, style)) return *suggested;
  // No .srt extension to put the tag before: keep the whole name, so the output can never be
  // the input and two inputs never share an output.
  return input + (media ? "." : "_") + tag + ".srt";
}

std::string usage_text() {
  return std::string("Usage: ") + PROGRAM_NAME + R"USAGE( [options] INPUT.srt|FOLDER [...]
Translate SubRip subtitle files through Google's translation service, keeping cue numbers and
timings. Files are translated one after the other; a FOLDER stands for its .srt files, in name
order.

Options:
  -t, --target LANG    target language: a service code (vi, zh-CN), a label of --list-languages
                       ("Vietnamese (vi)") or a language name (Japanese); default vi
  -o, --output PATH    output file (only with a single input); "-" is standard output. Default:
                       the input's name with "_" and the target's suffix before ".srt"
                       (movie.srt -> movie_vi.srt; see --name-style)
      --num4           read 4-digit numbers as Vietnamese words (2000 -> hai nghìn)
      --num3           read 3-digit numbers as Vietnamese words (345 -> ba trăm bốn mươi lăm)
      --num2           read 2-digit numbers as Vietnamese words (25 -> hai mươi lăm)
      --clean          collapse whitespace in the translated text
      --keep-line-breaks
                       keep each line of a cue on its own line (each line is translated
                       separately; by default a cue's lines are joined into one)
      --bilingual      write the original text under the translation in each cue
      --sentences      translate a sentence that runs over several cues (up to 5, no pause over
                       2 s, no tags) as one text and split the translation back over those cues
      --source LANG    the language to translate from, given as -t takes it; default auto (the
                       service detects it)
      --name-style STYLE
                       default output name: underscore (movie_vi.srt, the default) or media
                       (movie.vi.srt, movie.zh-CN.srt: the names media servers pick up)
      --encoding NAME  the inputs' encoding (windows-1251, GB18030, UTF-16LE, ...); default auto:
                       UTF-8, UTF-16/32 with a byte-order mark, or a detected legacy code page.
                       --encoding utf-8 accepts UTF-8 only
      --pause-ms N     pause after each batch of 20 cues, in milliseconds (default 300)
      --skip-existing  leave out an input whose output exists already
      --overwrite      replace an output that exists (the default)
      --recursive      a FOLDER stands for the .srt files in its sub-folders too
      --no-cache       neither use nor add to the translation memory: send every text to
                       the service (KOTREL_CACHE=off does the same for every run)
      --list-languages print the target languages (label, code, suffix; tab-separated) and exit
      --check-service  send one text and a batch of two to the translation service, show what
                       came back (URL, HTTP status, time, answer) and exit: 0 when both work
  -q, --quiet          no per-block lines; on a terminal, a progress bar instead
  -h, --help           show this help and exit
      --version        show the version and exit

An INPUT of "-" (the only one) reads standard input and writes to standard output unless -o
names a file. With several inputs or a FOLDER, an input that is this program's output for the
target (movie_vi.srt, movie.vi.srt) is skipped with a line saying so.
Inputs must be regular files of at most 2 GiB.
The path of every written file is printed on standard output; the log goes to standard error.
An output that is a device or a pipe (/dev/null, a FIFO) is written into, never replaced.
Ctrl-C (or SIGTERM) stops the running file cleanly: nothing partial is written and a file that
stood at its output is untouched; a second Ctrl-C ends the program at once.
Exit status:
  0    every file was written, fully translated
  1    some file failed (the others were still translated), or standard output could not be
       written
  2    wrong command line; nothing was translated
  3    every file was written, but some blocks were kept in the original language (the log's
       "Warning: N of T subtitle blocks ..." line says how many)
  130  interrupted (Ctrl-C); 143 stopped by SIGTERM
Translations are remembered (source and translated text, with times; no file names) in
translations.sqlite3 in $XDG_CACHE_HOME/kotrel-srt-translator (default ~/.cache/...; on Windows
%LOCALAPPDATA%\KotrelSRTTranslator): a text that the same service translated into the same
language before is not sent again, so a run repeated with other options sends nothing and an
interrupted run, started again, sends only what is left. Delete that folder to forget them all.
Environment: KOTREL_GOOGLE_API_KEY (use the keyed API), KOTREL_TRANSLATE_ENDPOINT (other server),
KOTREL_CACHE_DIR (folder of the translation memory), KOTREL_CACHE=off (no translation memory).
When translations fail, run kotrel-srt-translate --check-service and include its output in a report.
)USAGE";
}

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
      return result_written(check_configured_service(target, out, context.stop));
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
  for (const auto& line : skipped) err << line << '\n';
  if (!skipped.empty() && !jobs.empty()) err << '\n';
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
    err << PROGRAM_NAME << ": warning: " << in_quotes(target.code)
        << " is not in the target-language list; passing it to the translation service as given\n";
  if (source && !source->known)
    err << PROGRAM_NAME << ": warning: " << in_quotes(source->code)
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
      err << PROGRAM_NAME << ": interrupted before " << in_quotes(job.input) << '\n' << std::flush;
      return result_written(EXIT_INTERRUPTED);
    }
    if (i > 0) err << '\n';
    format_header_lines(job.input, job.output, target.label, target.code,
                        [&](const std::string& line) { err << line << '\n'; });
    reporter.begin(job.output == STANDARD_STREAM);
    JobContext job_context{.batch_pause = options.pause, .stop = context.stop};
    job_context.streams = {job.input == STANDARD_STREAM, job.output == STANDARD_STREAM};
    if (context.out_is_terminal)
      job_context.streams.stdout_filter = [](std::string_view text) {
        return escape_controls(text);
      };
    run_task(job.input, job.output, target.code, options.rules, reporter, job_provider,
             job_context);
    if (reporter.cancelled()) {
      err << PROGRAM_NAME << ": interrupted; " << in_quotes(job.output) << " was not written\n"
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
      const bool names_input = reporter.error().find(in_quotes(job.input)) != std::string::npos;
      err << PROGRAM_NAME << ": " << (names_input ? "" : job.input + ": ") << reporter.error()
          << '\n';
    }
  }

  if (jobs.size() > 1) {
    err << '\n';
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
