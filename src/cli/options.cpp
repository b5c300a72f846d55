#include "cli/options.hpp"

#include <algorithm>

#include "engine/subtitle/text_decoding.hpp"

namespace kotrel::cli {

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

}  // namespace kotrel::cli
