#include "cli/options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/failure_reason.hpp"
#include "engine/subtitle/text_decoding.hpp"

namespace kotrel::cli {

namespace {

constexpr const char* DESCRIPTION =
    R"TEXT(Translate SubRip subtitle files through Google's translation service, keeping cue numbers and
timings. Files are translated one after the other; a FOLDER stands for its .srt files, in name
order.
)TEXT";

constexpr const char* FOOTER =
    R"TEXT(An INPUT of "-" (the only one) reads standard input and writes to standard output unless -o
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
)TEXT";

// What the options are bound to besides CliOptions, and what a parse learns on the way.
struct Declared {
  long long pause_ms = DEFAULT_BATCH_PAUSE.count();
  // A value that a check refused, in this program's words.
  std::string refused;
  // Pairs of options that cannot be used together.
  std::vector<std::pair<const CLI::Option*, const CLI::Option*>> exclusive;
};

// The option list as "-t, --target LANG" in a 23-column name field, a long-only option
// indented as if it had a short form; the usage line and the prose around the list are ours.
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() { column_width(23); }

  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    return make_usage(app, std::move(name)) + app->get_description() + make_groups(app, mode) +
           "\n" + app->get_footer();
  }
  std::string make_usage(const CLI::App*, std::string name) const override {
    return "Usage: " + name + " [options] INPUT.srt|FOLDER [...]\n";
  }
  std::string make_option_name(const CLI::Option* option, bool) const override {
    const auto& shorts = option->get_snames();
    return (shorts.empty() ? std::string("   ") : "-" + shorts.front() + ",") + " --" +
           option->get_lnames().front();
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    return option->get_expected_max() > 0 ? " " + option->get_type_name() : std::string();
  }
};

bool is_digits(const std::string& value) {
  return !value.empty() &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A CLI11 validator whose failure is said in this program's words: `words` with the value as %1,
// kept in `refused` for the error CLI11 then throws. It checks the last value of an option given
// twice only (the one that counts), and adds nothing to the option's name in --help.
CLI::Validator in_our_words(std::function<std::string(std::string&)> check, std::string words,
                            std::string& refused) {
  CLI::Validator validator(
      [check = std::move(check), words = std::move(words), &refused](std::string& value) {
        const std::string given = value;
        if (check(value).empty()) return std::string();
        refused = fill_placeholders(words, {given});
        return refused;
      },
      std::string());
  return validator.application_index(0);
}

// One of CLI11's own validators, in this program's words.
CLI::Validator in_our_words(CLI::Validator check, std::string words, std::string& refused) {
  return in_our_words([check = std::move(check)](std::string& value) { return check(value); },
                      std::move(words), refused);
}

// A check of this program's, as a validator: `ok` says whether a value passes.
CLI::Validator check_that(bool (*ok)(const std::string&), std::string words, std::string& refused) {
  return in_our_words([ok](std::string& value) { return ok(value) ? "" : "refused"; },
                      std::move(words), refused);
}

const std::string PAUSE_WORDS =
    "invalid --pause-ms value '%1' (a whole number of milliseconds, 0 "
    "to " +
    std::to_string(MAX_PAUSE_MS) + ")";

// Declares every option, in the order of --help, bound to `options` and `declared`.
void declare_options(CLI::App& app, CliOptions& options, Declared& declared) {
  app.description(DESCRIPTION);
  app.footer(FOOTER);
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_help_flag();  // --help is an ordinary flag here: it prints to our stream, not CLI11's
  // A flag given a value ("--quiet=yes") is an error, and of an option given twice the last counts.
  app.option_defaults()->disable_flag_override()->multi_option_policy(
      CLI::MultiOptionPolicy::TakeLast);
  // Unknown options are collected instead of thrown, to be named in our own message.
  app.allow_extras();

  auto value = [&](const char* names, std::string& into, const char* type, const char* help) {
    app.add_option(names, into, help)->type_name(type);
  };
  value("-t,--target", options.target, "LANG",
        "target language: a service code (vi, zh-CN), a label of --list-languages\n"
        "(\"Vietnamese (vi)\") or a language name (Japanese); default vi");
  app.add_option("-o,--output", options.output,
                 "output file (only with a single input); \"-\" is standard output. Default:\n"
                 "the input's name with \"_\" and the target's suffix before \".srt\"\n"
                 "(movie.srt -> movie_vi.srt; see --name-style)")
      ->type_name("PATH")
      ->check(check_that([](const std::string& path) { return !path.empty(); },
                         "the output path is empty", declared.refused));
  app.add_flag("--num4", options.rules.text_rules.num4,
               "read 4-digit numbers as Vietnamese words (2000 -> hai nghìn)");
  app.add_flag("--num3", options.rules.text_rules.num3,
               "read 3-digit numbers as Vietnamese words (345 -> ba trăm bốn mươi lăm)");
  app.add_flag("--num2", options.rules.text_rules.num2,
               "read 2-digit numbers as Vietnamese words (25 -> hai mươi lăm)");
  app.add_flag("--clean", options.rules.text_rules.clean,
               "collapse whitespace in the translated text");
  app.add_flag("--keep-line-breaks", options.rules.layout.keep_line_breaks,
               "keep each line of a cue on its own line (each line is translated\n"
               "separately; by default a cue's lines are joined into one)");
  app.add_flag("--bilingual", options.rules.layout.bilingual,
               "write the original text under the translation in each cue");
  app.add_flag("--sentences", options.rules.layout.sentences,
               "translate a sentence that runs over several cues (up to 5, no pause over\n"
               "2 s, no tags) as one text and split the translation back over those cues");
  value("--source", options.source, "LANG",
        "the language to translate from, given as -t takes it; default auto (the\n"
        "service detects it)");
  app.add_option("--name-style", options.name_style,
                 "default output name: underscore (movie_vi.srt, the default) or media\n"
                 "(movie.vi.srt, movie.zh-CN.srt: the names media servers pick up)")
      ->type_name("STYLE")
      ->transform(
          in_our_words(CLI::CheckedTransformer(std::map<std::string, NameStyle>{
                           {"underscore", NameStyle::underscore}, {"media", NameStyle::media}}),
                       "invalid --name-style value '%1' (underscore or media)", declared.refused));
  app.add_option("--encoding", options.rules.input_encoding,
                 "the inputs' encoding (windows-1251, GB18030, UTF-16LE, ...); default auto:\n"
                 "UTF-8, UTF-16/32 with a byte-order mark, or a detected legacy code page.\n"
                 "--encoding utf-8 accepts UTF-8 only")
      ->type_name("NAME")
      ->check(check_that([](const std::string& name) { return is_known_encoding(name); },
                         "unknown encoding '%1' (auto, or a name such as UTF-8, windows-1251, "
                         "GB18030, UTF-16LE)",
                         declared.refused));
  // Digits only (no sign, blank or hex), read as decimal with any leading zeros.
  app.add_option("--pause-ms", declared.pause_ms,
                 "pause after each batch of 20 cues, in milliseconds (default 300)")
      ->type_name("N")
      ->check(check_that(is_digits, PAUSE_WORDS, declared.refused))
      ->check(in_our_words(CLI::Range(0LL, MAX_PAUSE_MS), PAUSE_WORDS, declared.refused))
      ->transform(CLI::Validator(
                      [](std::string& value) {
                        if (is_digits(value)) {
                          value.erase(0, value.find_first_not_of('0'));
                          if (value.empty()) value = "0";
                        }
                        return std::string();
                      },
                      std::string())
                      .application_index(0));
  auto* skip = app.add_flag("--skip-existing", options.skip_existing,
                            "leave out an input whose output exists already");
  auto* overwrite =
      app.add_flag("--overwrite", options.overwrite, "replace an output that exists (the default)");
  skip->excludes(overwrite);
  declared.exclusive.emplace_back(skip, overwrite);
  app.add_flag("--recursive", options.recursive,
               "a FOLDER stands for the .srt files in its sub-folders too");
  app.add_flag("--no-cache", options.no_cache,
               "neither use nor add to the translation memory: send every text to\n"
               "the service (KOTREL_CACHE=off does the same for every run)");
  app.add_flag("--list-languages", options.list_languages,
               "print the target languages (label, code, suffix; tab-separated) and exit");
  app.add_flag("--check-service", options.check_service,
               "send one text and a batch of two to the translation service, show what\n"
               "came back (URL, HTTP status, time, answer) and exit: 0 when both work");
  // Of -q and -v the last counts, so that either can undo the other (as in an alias).
  app.add_flag("-q,--quiet")
      ->description(
          "only failures and the closing summary; on a terminal, a progress bar\n"
          "naming the running file (and \"file 2/5\" when there are several)");
  app.add_flag("-v,--verbose")
      ->description("a line for each translated block and the whole log (the default)");
  app.add_flag("-h,--help", options.help, "show this help and exit");
  app.add_flag("--version", options.version, "show the version and exit");
  app.add_option("INPUT", options.inputs)->type_name("INPUT");
}

// The option whose value is missing: it can only be the last argument ("-qt", "--output").
std::string option_without_value(const std::vector<std::string>& args) {
  const std::string& last = args.back();
  if (last.starts_with("--")) return last;
  return std::string("-") + last.back();
}

// The arguments as CLI11 takes them: last first. It reads "--target=" as "--target" followed by
// its value, and so would take the next argument; written apart, the empty value stays empty.
// A flag given a value ("--quiet=yes", "--quiet=") is refused here, so that every CLI11
// ArgumentMismatch is a value missing. "--" ends the options: what follows is left as it is.
std::vector<std::string> arguments_for(const CLI::App& app, const std::vector<std::string>& args) {
  std::vector<std::string> given;
  bool options_done = false;
  for (const std::string& arg : args) {
    const std::size_t equals = arg.find('=');
    const CLI::Option* option = nullptr;
    if (!options_done && arg.starts_with("--") && equals != std::string::npos && equals > 2)
      option = app.get_option_no_throw(arg.substr(0, equals));
    if (option && option->get_expected_max() == 0)
      throw UsageError("option '" + arg.substr(0, equals) + "' takes no value");
    if (option && equals + 1 == arg.size()) {
      given.push_back(arg.substr(0, equals));
      given.push_back("");
    } else {
      given.push_back(arg);
    }
    options_done = options_done || arg == "--";
  }
  return {given.rbegin(), given.rend()};
}

// The options of a pair that cannot be used together which were both given.
std::string exclusive_given(const Declared& declared) {
  for (const auto& [first, second] : declared.exclusive)
    if (first->count() > 0 && second->count() > 0)
      return first->get_name() + " and " + second->get_name() + " cannot be used together";
  return {};
}

// The checks that join several options, which depend on what the run does.
void check_together(const CliOptions& options) {
  if (options.check_service && !options.inputs.empty() && !options.help && !options.version)
    throw UsageError("--check-service takes no input files");
  if (options.help || options.version || options.list_languages || options.check_service) return;
  if (options.inputs.empty()) throw UsageError("no input file given");
  if (options.output && options.inputs.size() > 1)
    throw UsageError("-o/--output needs a single input file (" +
                     std::to_string(options.inputs.size()) + " given)");
}

}  // namespace

CliOptions parse_args(const std::vector<std::string>& args) {
  CliOptions options;
  Declared declared;
  CLI::App app{"", PROGRAM_NAME};
  declare_options(app, options, declared);
  std::vector<std::string> reversed = arguments_for(app, args);
  // CLI11's errors in this program's words, told apart by their type.
  try {
    app.parse(reversed);
  } catch (const CLI::ValidationError& e) {
    throw UsageError(declared.refused.empty() ? e.what() : declared.refused);
  } catch (const CLI::ExcludesError& e) {
    const std::string both = exclusive_given(declared);
    throw UsageError(both.empty() ? e.what() : both);
  } catch (const CLI::ArgumentMismatch& e) {
    if (args.empty()) throw UsageError(e.what());
    throw UsageError("option '" + option_without_value(args) + "' needs a value");
  } catch (const CLI::ParseError& e) {
    throw UsageError(e.what());
  }
  // CLI11 keeps the "--" that ends the options among the arguments it did not know.
  // Named as given: "--name" without its "=value", or the one letter of a short option.
  for (const std::string& extra : app.remaining())
    if (extra != "--")
      throw UsageError("unknown option '" +
                       extra.substr(0, extra.starts_with("--") ? extra.find('=') : 2) + "'");

  options.pause = std::chrono::milliseconds(declared.pause_ms);
  for (const CLI::Option* given : app.parse_order())
    if (given->check_lname("quiet") || given->check_lname("verbose"))
      options.quiet = given->check_lname("quiet");
  check_together(options);
  return options;
}

std::string usage_text() {
  CliOptions options;
  Declared declared;
  CLI::App app{"", PROGRAM_NAME};
  declare_options(app, options, declared);
  return app.help();
}

}  // namespace kotrel::cli
