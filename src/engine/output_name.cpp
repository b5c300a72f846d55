#include "engine/output_name.hpp"

#include "engine/target_languages.hpp"
#include "engine/unicode_text.hpp"

namespace kotrel {

std::optional<std::string> suggest_output_path(std::string_view input, std::string_view target_suffix,
                                               const TargetCatalogue& catalogue) {
  const std::string path = trim_whitespace(input);
  if (path.empty() || !to_lower(path).ends_with(".srt")) return std::nullopt;

  // The extension starts at the last dot of the final component, unless only dots precede it
  // there (".srt" or "..srt" is a name, not an extension).
  std::size_t name_start = path.find_last_of("/\\");
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  std::string base = path;
  std::string ext;
  std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot >= name_start) {
    std::string_view before = std::string_view(path).substr(name_start, dot - name_start);
    if (before.find_first_not_of('.') != std::string_view::npos) {
      base = path.substr(0, dot);
      ext = path.substr(dot);
    }
  }

  // Drop one suffix of an earlier translation, so movie_en.srt becomes movie_vi.srt.
  for (const auto& entry : catalogue.entries()) {
    const std::string tail = "_" + entry.suffix;
    if (base.ends_with(tail)) {
      base.resize(base.size() - tail.size());
      break;
    }
  }
  return base + "_" + std::string(target_suffix) + ext;
}

}  // namespace kotrel
