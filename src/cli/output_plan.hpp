// Where each input of a run goes: the target and source languages, default output names, the
// inputs a folder stands for, and the checks made before any job starts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/options.hpp"
#include "engine/translation/output_name.hpp"

namespace kotrel {
class TargetCatalogue;
}  // namespace kotrel

namespace kotrel::cli {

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

struct PlannedJob {
  std::string input;
  std::string output;
};

// Decides every job's output and returns the reasons not to start, if any. `skipped` gets one
// line for each input left out.
std::vector<std::string> plan_jobs(const CliOptions& options, const ResolvedTarget& target,
                                   const TargetCatalogue& catalogue, std::vector<PlannedJob>& jobs,
                                   std::vector<std::string>& skipped);

}  // namespace kotrel::cli
