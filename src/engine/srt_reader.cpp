#include "engine/srt_reader.hpp"

#include <cstring>
#include <string_view>

#include "engine/file_io.hpp"
#include "engine/unicode_text.hpp"

namespace kotrel {

namespace {

constexpr std::string_view BLOCK_CUT = "\n\n";

bool is_whitespace_line(std::string_view line) {
  for (std::size_t pos = 0; pos < line.size();)
    if (!is_whitespace(next_code_point(line, pos))) return false;
  return true;
}

std::size_t count_blocks(std::string_view text) {
  std::size_t n = 1;
  for (std::size_t cut = text.find(BLOCK_CUT); cut != std::string_view::npos;
       cut = text.find(BLOCK_CUT, cut + BLOCK_CUT.size()))
    ++n;
  return n;
}

// A block of two or more lines (after trimming) is a cue: number line, timing line, text lines.
// A single line is text only, kept exactly as it was cut.
void add_block(SubtitleBuilder& builder, std::string_view block) {
  const std::string_view trimmed = trimmed_view(block);
  const std::size_t first_nl = trimmed.find('\n');
  if (first_nl == std::string_view::npos) {
    builder.add({}, {}, block, BlockShape::text_only);
    return;
  }
  const std::string_view number = trimmed.substr(0, first_nl);
  const std::size_t second_nl = trimmed.find('\n', first_nl + 1);
  if (second_nl == std::string_view::npos) {
    builder.add(number, trimmed.substr(first_nl + 1), {}, BlockShape::cue);
    return;
  }
  builder.add(number, trimmed.substr(first_nl + 1, second_nl - first_nl - 1),
              trimmed.substr(second_nl + 1), BlockShape::cue);
}

}  // namespace

std::string normalize_srt_text(std::string text) {
  // Line ends to LF, in place.
  std::size_t w = 0;
  for (std::size_t r = 0; r < text.size(); ++r) {
    char c = text[r];
    if (c == '\r') {
      text[w++] = '\n';
      if (r + 1 < text.size() && text[r + 1] == '\n') ++r;
    } else {
      text[w++] = c;
    }
  }
  text.resize(w);

  // Empty the lines that hold only whitespace, in place.
  w = 0;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::string_view line(text.data() + start, end - start);
    if (!is_whitespace_line(line)) {
      std::memmove(text.data() + w, line.data(), line.size());  // w <= start: moves left
      w += line.size();
    }
    if (nl == std::string::npos) break;
    text[w++] = '\n';
    start = nl + 1;
  }
  text.resize(w);

  const std::string_view kept = trimmed_view(text);
  const std::size_t begin = static_cast<std::size_t>(kept.data() - text.data());
  text.resize(begin + kept.size());
  text.erase(0, begin);
  return text;
}

SubtitleDocument parse_srt(std::string bytes, const std::string& name) {
  if (auto bad = find_invalid_utf8(bytes))
    throw SubtitleReadError("'" + name + "' is not valid UTF-8 text (invalid byte at offset " +
                            std::to_string(*bad) + ")");
  SubtitleBuilder builder(normalize_srt_text(std::move(bytes)));
  const std::string_view text = builder.text();
  builder.reserve(count_blocks(text));
  // Blocks are the pieces between the cuts at every pair of LFs, scanning from the start; an
  // empty text is one empty block.
  for (std::size_t pos = 0;;) {
    const std::size_t cut = text.find(BLOCK_CUT, pos);
    if (cut == std::string_view::npos) {
      add_block(builder, text.substr(pos));
      break;
    }
    add_block(builder, text.substr(pos, cut - pos));
    pos = cut + BLOCK_CUT.size();
  }
  return std::move(builder).finish();
}

SubtitleDocument read_srt_file(const std::string& path) {
  return parse_srt(read_whole_file(path), path);
}

}  // namespace kotrel
