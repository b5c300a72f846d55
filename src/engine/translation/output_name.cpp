#include "engine/translation/output_name.hpp"

#include "engine/text/unicode_text.hpp"
#include "engine/translation/target_languages.hpp"

namespace kotrel {

namespace {

// Only ASCII letters can lower-case to the letters of ".srt", so no Unicode case mapping is
// needed to see the extension in any letter case.
bool has_srt_extension(std::string_view path) {
  constexpr std::string_view EXTENSION = ".srt";
  if (path.size() < EXTENSION.size()) return false;
  const std::string_view tail = path.substr(path.size() - EXTENSION.size());
  for (std::size_t i = 0; i < EXTENSION.size(); ++i) {
    if (ascii_lower(tail[i]) != EXTENSION[i]) return false;
  }
  return true;
}

}  // namespace

bool is_safe_suffix(std::string_view suffix) {
  if (suffix.empty()) return false;
  for (const char c : suffix)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_'))
      return false;
  return true;
}

std::optional<std::string> output_path_for(std::string_view path_view, std::string_view tag,
                                           const TargetCatalogue& catalogue, NameStyle style) {
  if (!has_srt_extension(path_view)) return std::nullopt;
  return output_path_for_name(path_view, tag, catalogue, style);
}

std::optional<std::string> output_path_for_name(std::string_view path_view, std::string_view tag,
                                                const TargetCatalogue& catalogue, NameStyle style) {
  if (!is_safe_suffix(tag)) return std::nullopt;
  const std::string path(path_view);

  // The extension starts at the last dot of the final component, unless only dots precede it
  // there (".srt" or "..srt" is a name, not an extension).
  std::size_t name_start = path.find_last_of("/\\");
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  // A path that ends in a separator names a folder, not a file to name an output after.
  if (name_start == path.size()) return std::nullopt;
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

  // Drop one tag of an earlier translation, so movie_en.srt becomes movie_vi.srt and
  // movie.en.srt movie.vi.srt.
  const bool media = style == NameStyle::media;
  for (const auto& entry : catalogue.entries()) {
    const std::string& earlier = media ? entry.code : entry.suffix;
    if (!is_safe_suffix(earlier)) continue;
    const std::string tail = (media ? "." : "_") + earlier;
    if (base.ends_with(tail)) {
      base.resize(base.size() - tail.size());
      break;
    }
  }
  return base + (media ? "." : "_") + std::string(tag) + ext;
}

}  // namespace kotrel
