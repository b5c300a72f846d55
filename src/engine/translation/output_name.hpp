// The output file name suggested for an input: the input with "_" and the target's suffix
// before the extension (movie_vi.srt), or in the media-server style a full stop and the target's
// service code (movie.vi.srt, movie.zh-CN.srt), replacing one such tag the name already carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text/unicode_text.hpp"

namespace kotrel {

class TargetCatalogue;

enum class NameStyle : std::uint8_t { underscore, media };

// Whether `suffix` may go into an output name: not empty and nothing but ASCII letters, digits,
// "-" and "_", so the name can never gain a folder, leave its folder ("..") or hold a control.
bool is_safe_suffix(std::string_view suffix);

// The suggestion for a path as it stands; nullopt when it is empty, does not end in ".srt" in
// any letter case, or the tag is not safe. `tag` is the target's suffix for the underscore style,
// its service code for the media style.
std::optional<std::string> output_path_for(std::string_view path, std::string_view tag,
                                           const TargetCatalogue& catalogue,
                                           NameStyle style = NameStyle::underscore);

// The same rule for any file name: the suffix goes before whatever extension the name has, or at
// its end when it has none (notes.txt -> notes_vi.txt, notes -> notes_vi); nullopt when the path
// has no file name (empty, or ending in a separator).
std::optional<std::string> output_path_for_name(std::string_view path, std::string_view tag,
                                                const TargetCatalogue& catalogue,
                                                NameStyle style = NameStyle::underscore);

// The same for an input as the user gave it: whitespace around it is no part of the name. (The
// trimming needs Unicode data; the rule itself needs none and is built without it too.)
inline std::optional<std::string> suggest_output_path(std::string_view input, std::string_view tag,
                                                      const TargetCatalogue& catalogue,
                                                      NameStyle style = NameStyle::underscore) {
  return output_path_for(trimmed_view(input), tag, catalogue, style);
}
// The window's suggestion: any name of an input as the user gave it.
inline std::optional<std::string> suggest_output_name(std::string_view input, std::string_view tag,
                                                      const TargetCatalogue& catalogue,
                                                      NameStyle style = NameStyle::underscore) {
  return output_path_for_name(trimmed_view(input), tag, catalogue, style);
}

}  // namespace kotrel
