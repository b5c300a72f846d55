#include "cli/output_plan.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "engine/text/unicode_text.hpp"
#include "engine/translation/output_name.hpp"
#include "engine/translation/target_languages.hpp"
#include "platform/paths.hpp"

namespace kotrel::cli {

namespace fs = std::filesystem;

namespace {

// The same file, however it is spelled: "a.srt", "./a.srt" and a symlink to it agree.
std::string path_key(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(platform::to_fs_path(path), ec);
  if (ec) return path;
  fs::path canonical = fs::weakly_canonical(abs, ec);
  return platform::to_utf8(ec ? abs.lexically_normal() : canonical);
}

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

}  // namespace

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
      problems.push_back("cannot find input file " + platform::quoted(input));
    } else if (fs::is_directory(st)) {
      if (options.output) {
        problems.push_back(platform::quoted(input) +
                           " is a folder; -o/--output needs a single input file");
        continue;
      }
      auto found = subtitle_files_in(input, options.recursive);
      if (found.empty())
        problems.push_back("the folder " + platform::quoted(input) + " holds no .srt files" +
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
      skipped.push_back("Skipped " + platform::quoted(input) + ": a translation into " +
                        target.label + " made by this program");
      continue;
    }
    const std::string output =
        options.output ? *options.output
                       : default_output_path(input, target, catalogue, options.name_style);
    std::error_code ec;
    if (options.skip_existing && output != STANDARD_STREAM &&
        fs::exists(platform::to_fs_path(output), ec)) {
      skipped.push_back("Skipped " + platform::quoted(input) + ": " + platform::quoted(output) +
                        " exists (--skip-existing)");
      continue;
    }
    jobs.push_back({input, output});
  }
  if (!problems.empty()) return problems;

  std::map<std::string, const PlannedJob*> by_input;
  for (const auto& job : jobs)
    if (!by_input.emplace(path_key(job.input), &job).second)
      problems.push_back(platform::quoted(job.input) + " is given more than once");
  if (!problems.empty()) return problems;

  std::map<std::string, const PlannedJob*> by_output;
  for (const auto& job : jobs) {
    const std::string key = path_key(job.output);
    // An explicit -o may name its input: the user asked to replace it. Standard input and output
    // are two streams, whatever they share as a name.
    if (!options.output && job.output != STANDARD_STREAM) {
      auto same = by_input.find(key);
      if (same != by_input.end() && same->second == &job)
        problems.push_back("the default output name for " + platform::quoted(job.input) +
                           " is the input file itself; choose another with -o (or give -o " +
                           platform::quoted(job.input) + " to replace it)");
      else if (same != by_input.end())
        problems.push_back("the output for " + platform::quoted(job.input) +
                           " would overwrite the input " + platform::quoted(same->second->input) +
                           "; translate them in separate runs");
    }
    auto [it, inserted] = by_output.emplace(key, &job);
    if (!inserted)
      problems.push_back(platform::quoted(it->second->input) + " and " +
                         platform::quoted(job.input) + " would both be written to " +
                         platform::quoted(job.output));
  }
  return problems;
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
    return ResolvedTarget{std::string(requested), std::string(requested), suffix_of_code(requested),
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
                     platform::quoted(tag) +
                     " cannot be part of a file name; choose the output with -o");
  if (auto suggested = suggest_output_path(input, tag, catalogue, style)) return *suggested;
  // No .srt extension to put the tag before: keep the whole name, so the output can never be
  // the input and two inputs never share an output.
  return input + (media ? "." : "_") + tag + ".srt";
}

}  // namespace kotrel::cli
