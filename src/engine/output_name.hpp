// The output file name suggested for an input: the input with "_" and the target's suffix
// before the extension, replacing one target suffix the name already carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kotrel {

class TargetCatalogue;

// nullopt when the input (trimmed) is empty or does not end in ".srt" in any letter case.
std::optional<std::string> suggest_output_path(std::string_view input, std::string_view target_suffix,
                                               const TargetCatalogue& catalogue);

}  // namespace kotrel
