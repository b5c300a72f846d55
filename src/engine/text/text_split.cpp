#include "engine/text/text_split.hpp"

#include <algorithm>

#include "engine/text/unicode_text.hpp"

namespace kotrel {

namespace {

// Any byte but a UTF-8 continuation byte starts a code point.
bool starts_code_point(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Length of the ideographic sentence end at the start of `rest`, or 0. These need no space after.
std::size_t full_stop_length(std::string_view rest) {
  for (std::string_view stop : {"。", "！", "？"})
    if (rest.substr(0, stop.size()) == stop) return stop.size();
  return 0;
}

}  // namespace

std::vector<TextPiece> split_long_text(std::string_view text, std::size_t max_chars) {
  max_chars = std::max<std::size_t>(max_chars, 1);
  std::vector<TextPiece> pieces;
  auto is_space_at = [&](std::size_t i) { return i < text.size() && is_ascii_space(text[i]); };

  // Each step scans only the window of max_chars code points ahead of `pos` (never the whole
  // rest), and any two steps in a row move on by at least half a window: linear time.
  std::size_t pos = 0;
  for (;;) {
    // Byte offset just past max_chars code points from pos; the end when the rest fits.
    std::size_t limit = pos;
    for (std::size_t n = 0; limit < text.size(); ++limit) {
      if (starts_code_point(text[limit]) && n++ == max_chars) break;
    }
    if (limit == text.size()) break;

    std::size_t sentence_cut = 0, space_cut = 0;
    for (std::size_t i = pos + 1; i <= limit; ++i) {
      if (is_space_at(i) && !is_space_at(i - 1)) {
        space_cut = i;
        char prev = text[i - 1];
        if (prev == '.' || prev == '!' || prev == '?' || prev == ';') sentence_cut = i;
      }
      if (std::size_t n = full_stop_length(text.substr(i)); n && i + n <= limit)
        sentence_cut = i + n;
    }
    // A sentence end far back would make many small requests; a blank near the limit is better.
    std::size_t half = pos + (limit - pos) / 2;
    std::size_t cut = sentence_cut > half ? sentence_cut : space_cut ? space_cut : limit;
    std::size_t next = cut;
    while (is_space_at(next)) ++next;
    pieces.push_back(
        {std::string(text.substr(pos, cut - pos)), std::string(text.substr(cut, next - cut))});
    pos = next;
  }
  pieces.push_back({std::string(text.substr(pos)), std::string()});
  return pieces;
}

}  // namespace kotrel
