#include "cli/options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <utility>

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

// The values that are checked after parsing, so that their messages are this program's own.
struct TextValues {
  std::string name_style;
  std::string encoding;
  std::string pause;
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

// Declares every option, in the order of --help, bound to `options` and `text`.
void declare_options(CLI::App& app, CliOptions& options, TextValues& text) {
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
      ->type_name("PATH");
  app.add_flag("--num4", options.rules.num4,
               "read 4-digit numbers as Vietnamese words (2000 -> hai nghìn)");
  app.add_flag("--num3", options.rules.num3,
               "read 3-digit numbers as Vietnamese words (345 -> ba trăm bốn mươi lăm)");
  app.add_flag("--num2", options.rules.num2,
               "read 2-digit numbers as Vietnamese words (25 -> hai mươi lăm)");
  app.add_flag("--clean", options.rules.clean, "collapse whitespace in the translated text");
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
  value("--name-style", text.name_style, "STYLE",
        "default output name: underscore (movie_vi.srt, the default) or media\n"
        "(movie.vi.srt, movie.zh-CN.srt: the names media servers pick up)");
  value("--encoding", text.encoding, "NAME",
        "the inputs' encoding (windows-1251, GB18030, UTF-16LE, ...); default auto:\n"
        "UTF-8, UTF-16/32 with a byte-order mark, or a detected legacy code page.\n"
        "--encoding utf-8 accepts UTF-8 only");
  value("--pause-ms", text.pause, "N",
        "pause after each batch of 20 cues, in milliseconds (default 300)");
  app.add_flag("--skip-existing", options.skip_existing,
               "leave out an input whose output exists already");
  app.add_flag("--overwrite", options.overwrite, "replace an output that exists (the default)");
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
// its value, and so would take the next argument; written apart, the empty value stays empty
// (and "--quiet=" is refused as "--quiet=yes" is). "--" ends the options: what follows is left
// as it is.
std::vector<std::string> arguments_for(const CLI::App& app, const std::vector<std::string>& args) {
  std::vector<std::string> given;
  bool options_done = false;
  for (const std::string& arg : args) {
    const CLI::Option* option = nullptr;
    if (!options_done && arg.starts_with("--") && arg.size() > 3 && arg.back() == '=')
      option = app.get_option_no_throw(arg.substr(0, arg.size() - 1));
    if (option && option->get_expected_max() == 0)
      throw UsageError("option '" + arg.substr(0, arg.size() - 1) + "' takes no value");
    if (option) {
      given.push_back(arg.substr(0, arg.size() - 1));
      given.push_back("");
    } else {
      given.push_back(arg);
    }
    options_done = options_done || arg == "--";
  }
  return {given.rbegin(), given.rend()};
}

// CLI11's parse errors in this program's words.
UsageError usage_error(const CLI::ParseError& error, const std::vector<std::string>& args) {
  const std::string what = error.what();
  constexpr std::string_view FLAG_VALUE = " was given a disallowed flag override";
  if (what.ends_with(FLAG_VALUE))
    return UsageError("option '--" + what.substr(0, what.size() - FLAG_VALUE.size()) +
                      "' takes no value");
  if (what.ends_with(" missing") && !args.empty())
    return UsageError("option '" + option_without_value(args) + "' needs a value");
  return UsageError(what);
}

}  // namespace

CliOptions parse_args(const std::vector<std::string>& args) {
  CliOptions options;
  TextValues text{
      .name_style = "underscore", .encoding = options.rules.input_encoding, .pause = ""};
  CLI::App app{"", PROGRAM_NAME};
  declare_options(app, options, text);
  std::vector<std::string> reversed = arguments_for(app, args);
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    throw usage_error(e, args);
  }
  // CLI11 keeps the "--" that ends the options among the arguments it did not know.
  // Named as given: "--name" without its "=value", or the one letter of a short option.
  for (const std::string& extra : app.remaining())
    if (extra != "--")
      throw UsageError("unknown option '" +
                       extra.substr(0, extra.starts_with("--") ? extra.find('=') : 2) + "'");

  if (text.name_style == "underscore")
    options.name_style = NameStyle::underscore;
  else if (text.name_style == "media")
    options.name_style = NameStyle::media;
  else
    throw UsageError("invalid --name-style value '" + text.name_style + "' (underscore or media)");
  if (!is_known_encoding(text.encoding))
    throw UsageError("unknown encoding '" + text.encoding +
                     "' (auto, or a name such as UTF-8, windows-1251, GB18030, UTF-16LE)");
  options.rules.input_encoding = text.encoding;
  if (app.count("--pause-ms") > 0) options.pause = parse_pause(text.pause);
  for (const CLI::Option* given : app.parse_order())
    if (given->check_lname("quiet") || given->check_lname("verbose"))
      options.quiet = given->check_lname("quiet");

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

std::string usage_text() {
  CliOptions options;
  TextValues text;
  CLI::App app{"", PROGRAM_NAME};
  declare_options(app, options, text);
  return app.help();
}

}  // namespace kotrel::cli
