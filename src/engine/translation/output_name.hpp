// The output file name suggested for an input: the input with "_" and the target's suffix
// before the extension, replacing one target suffix the name already carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/text/unicode_text.hpp"

namespace kotrel {

class TargetCatalogue;

// Whether `suffix` may go into an output name: not empty and nothing but ASCII letters, digits,
// "-" and "_", so the name can never gain a folder, leave its folder ("..") or hold a control.
bool is_safe_suffix(std::string_view suffix);

// The suggestion for a path as it stands; nullopt when it is empty, does not end in ".srt" in
// any letter case, or the suffix is not safe.
std::optional<std::string> output_path_for(std::string_view path, std::string_view target_suffix,
                                           const TargetCatalogue& catalogue);

// The same for an input as the user gave it: whitespace around it is no part of the name. (The
// trimming needs Unicode data; the rule itself needs none and is built without it too.)
inline std::optional<std::string> suggest_output_path(std::string_view input,
                                                      std::string_view target_suffix,
                                                      const TargetCatalogue& catalogue) {
  return output_path_for(trimmed_view(input), target_suffix, catalogue);
}

}  // namespace kotrel
