#include "engine/subtitle/srt_reader.hpp"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/file_io.hpp"
#include "engine/text/unicode_text.hpp"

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

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

void skip_blanks(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && is_blank(s[pos])) ++pos;
}

// Up to `most` ASCII digits at `pos`; returns how many were taken.
std::size_t take_digits(std::string_view s, std::size_t& pos, std::size_t most) {
  std::size_t n = 0;
  while (n < most && pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    ++pos;
    ++n;
  }
  return n;
}

// [hours:]minutes:seconds[,milliseconds] with a comma or a dot, one to three digits each.
bool take_timestamp(std::string_view s, std::size_t& pos) {
  std::size_t groups = 0;
  for (;;) {
    if (take_digits(s, pos, 3) == 0) return false;
    ++groups;
    if (groups < 3 && pos < s.size() && s[pos] == ':') {
      ++pos;
      continue;
    }
    break;
  }
  if (groups < 2) return false;
  if (pos < s.size() && (s[pos] == ',' || s[pos] == '.')) {
    ++pos;
    if (take_digits(s, pos, 3) == 0) return false;
  }
  return true;
}

std::string_view without_mark(std::string_view line) {
  if (line.starts_with(BYTE_ORDER_MARK)) line.remove_prefix(BYTE_ORDER_MARK.size());
  return line;
}

std::string quoted(const std::string& name) {
  return "'" + name + "'";
}

// The lines from `first` to `last` (exclusive) as one view into the text they were cut from.
std::string_view line_span(const std::vector<std::string_view>& lines, std::size_t first,
                           std::size_t last) {
  if (first >= last) return {};
  const char* begin = lines[first].data();
  const char* end = lines[last - 1].data() + lines[last - 1].size();
  return {begin, static_cast<std::size_t>(end - begin)};
}

// The lines of one block, and which of them are timing lines (each line is looked at once).
struct BlockLines {
  std::vector<std::string_view> text;
  std::vector<char> timing;
};

// One cue's worth of lines: a timing line first is a cue without a number; two or more lines are
// a number line, a timing line (or, for an irregular block, whatever stands there) and text.
BlockShape add_piece(SubtitleBuilder& builder, const BlockLines& lines, std::size_t first,
                     std::size_t last) {
  if (lines.timing[first]) {
    builder.add({}, lines.text[first], line_span(lines.text, first + 1, last), BlockShape::cue);
    return BlockShape::cue;
  }
  if (last - first == 1) {
    builder.add({}, {}, lines.text[first], BlockShape::text_only);
    return BlockShape::text_only;
  }
  const BlockShape shape = lines.timing[first + 1] ? BlockShape::cue : BlockShape::irregular;
  builder.add(lines.text[first], lines.text[first + 1], line_span(lines.text, first + 2, last),
              shape);
  return shape;
}

// Adds the cues of one block and tells whether any of them has a timing line. A single line that
// is no timing line is text only, kept exactly as it was cut. Inside a block, a cue number
// followed by a timing line, or a timing line among the text lines, starts a new cue: a blank
// line was lost there, and without the cut its number and timing would be sent for translation.
bool add_block(SubtitleBuilder& builder, std::string_view block, BlockLines& lines) {
  const std::string_view trimmed = trimmed_view(block);
  lines.text.clear();
  lines.timing.clear();
  for (std::size_t pos = 0;;) {
    const std::size_t nl = trimmed.find('\n', pos);
    const std::string_view line =
        trimmed.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    lines.text.push_back(line);
    lines.timing.push_back(is_timing_line(line));
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  const std::size_t count = lines.text.size();
  if (count == 1 && !lines.timing[0]) {
    builder.add({}, {}, block, BlockShape::text_only);
    return false;
  }

  bool timed = false;
  std::size_t start = 0;
  // Where the text lines of the cue that begins at `start` begin.
  std::size_t text_from = lines.timing[0] ? 1 : 2;
  for (std::size_t i = 1; i < count; ++i) {
    const bool numbered_cue =
        i + 1 < count && lines.timing[i + 1] && is_cue_number_line(lines.text[i]);
    const bool unnumbered_cue = i >= start + text_from && lines.timing[i];
    if (numbered_cue || unnumbered_cue) {
      timed = add_piece(builder, lines, start, i) == BlockShape::cue || timed;
      start = i;
      text_from = unnumbered_cue ? 1 : 2;
    }
  }
  timed = add_piece(builder, lines, start, count) == BlockShape::cue || timed;
  return timed;
}

// "{100}{250}Text": frame numbers in braces.
bool is_microdvd_line(std::string_view line) {
  std::size_t pos = 1;
  return line.starts_with('{') && take_digits(line, pos, 12) > 0 &&
         line.substr(pos).starts_with("}{");
}

// Why a file with content but no timing line is refused, with what to do about it.
std::string not_subrip_message(std::string_view text, const std::string& name,
                               const std::optional<std::string>& utf16) {
  const std::string_view first_line = without_mark(text.substr(0, text.find('\n')));
  const std::string convert = " Convert it to SubRip (.srt) with a subtitle editor first.";
  if (is_microdvd_line(first_line))
    return quoted(name) +
           " is not a SubRip file: it holds MicroDVD subtitles ({start frame}{end frame}text), "
           "which count video frames instead of giving times." +
           convert;
  if (first_line.starts_with("[Script Info]"))
    return quoted(name) +
           " is not a SubRip file: it holds SubStation Alpha (.ssa/.ass) subtitles." + convert;
  if (utf16)
    return quoted(name) + " is not a SubRip file in UTF-8: it looks like " + *utf16 +
           " text without a byte-order mark. Either save it again as UTF-8 with a text editor, or "
           "give kotrel-srt-translate --encoding " +
           *utf16 + ".";
  return quoted(name) +
         " is not a SubRip file: no timing lines (like 00:00:01,000 --> 00:00:04,000) were found. "
         "Check that it is a SubRip (.srt) subtitle file.";
}

}  // namespace

std::string normalize_srt_text(std::string text) {
  // One pass, in place: each line (ended by LF, CR LF or a lone CR) is kept unless it holds only
  // whitespace, and ended by one LF. Lines are found with memchr, which matters on large files.
  const std::size_t n = text.size();
  char* const data = text.data();
  std::size_t w = 0;
  for (std::size_t r = 0;;) {
    const std::string_view rest(data + r, n - r);
    std::size_t end = rest.find('\n');
    end = end == std::string_view::npos ? n : r + end;
    if (const std::size_t cr = std::string_view(data + r, end - r).find('\r');
        cr != std::string_view::npos)
      end = r + cr;
    const std::string_view line(data + r, end - r);
    if (!is_whitespace_line(line)) {
      if (w != r) std::memmove(data + w, line.data(), line.size());  // w <= r: moves left
      w += line.size();
    }
    if (end == n) break;
    const bool cr_lf = data[end] == '\r' && end + 1 < n && data[end + 1] == '\n';
    data[w++] = '\n';  // may overwrite data[end]: read it first
    r = end + (cr_lf ? 2 : 1);
  }
  text.resize(w);

  const std::string_view kept = trimmed_view(text);
  const std::size_t begin = static_cast<std::size_t>(kept.data() - text.data());
  text.resize(begin + kept.size());
  text.erase(0, begin);
  return text;
}

bool is_timing_line(std::string_view line) noexcept {
  line = without_mark(line);
  std::size_t pos = 0;
  skip_blanks(line, pos);
  if (!take_timestamp(line, pos)) return false;
  skip_blanks(line, pos);
  if (line.substr(pos, 3) != "-->") return false;
  pos += 3;
  skip_blanks(line, pos);
  if (!take_timestamp(line, pos)) return false;
  // Anything after the second time (position coordinates) must be set apart by a blank.
  return pos == line.size() || is_blank(line[pos]);
}

bool is_cue_number_line(std::string_view line) noexcept {
  line = without_mark(line);
  std::size_t pos = 0;
  skip_blanks(line, pos);
  if (take_digits(line, pos, line.size()) == 0) return false;
  skip_blanks(line, pos);
  return pos == line.size();
}

SubtitleDocument parse_srt(std::string bytes, const std::string& name, std::string_view encoding) {
  const std::optional<std::string> utf16 = looks_like_utf16_without_mark(bytes);
  DecodedText decoded = decode_text(std::move(bytes), encoding, name);
  SubtitleBuilder builder(normalize_srt_text(std::move(decoded.text)), std::move(decoded.encoding));
  const std::string_view text = builder.text();
  if (without_mark(text).starts_with("WEBVTT"))
    throw SubtitleReadError(quoted(name) +
                            " is a WebVTT file, not a SubRip file. Convert it to SubRip (.srt) "
                            "with a subtitle editor first.");
  builder.reserve(count_blocks(text));
  // Blocks are the pieces between the cuts at every pair of LFs, scanning from the start; an
  // empty text is one empty block.
  BlockLines lines;
  bool timed = false;
  for (std::size_t pos = 0;;) {
    const std::size_t cut = text.find(BLOCK_CUT, pos);
    if (cut == std::string_view::npos) {
      timed = add_block(builder, text.substr(pos), lines) || timed;
      break;
    }
    timed = add_block(builder, text.substr(pos, cut - pos), lines) || timed;
    pos = cut + BLOCK_CUT.size();
  }
  if (!timed && !text.empty()) throw SubtitleReadError(not_subrip_message(text, name, utf16));
  return std::move(builder).finish();
}

SubtitleDocument read_srt_file(const std::string& path, std::string_view encoding) {
  return parse_srt(read_whole_file(path), path, encoding);
}

}  // namespace kotrel
