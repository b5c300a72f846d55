#include "engine/subtitle/srt_reader.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text/unicode_text.hpp"
#include "platform/files.hpp"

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

// One time of a timing line as it stands: its one to three groups of digits (hours, minutes,
// seconds; the first may be missing) and its milliseconds.
struct Timestamp {
  std::array<std::string_view, 3> groups;
  std::size_t count = 0;
  std::string_view millis;  // empty when there are none
  bool spaced = false;      // blanks after a colon: a web page translator's mark
  bool complete() const noexcept { return count == 3 && !millis.empty(); }
};

// [hours:]minutes:seconds[,milliseconds] with a comma or a dot, one to three digits each, blanks
// allowed after a colon.
bool take_timestamp(std::string_view s, std::size_t& pos, Timestamp& t) {
  for (;;) {
    const std::size_t from = pos;
    if (take_digits(s, pos, 3) == 0) return false;
    t.groups[t.count++] = s.substr(from, pos - from);
    if (t.count < 3 && pos < s.size() && s[pos] == ':') {
      ++pos;
      const std::size_t colon_end = pos;
      skip_blanks(s, pos);
      t.spaced = t.spaced || pos != colon_end;
      continue;
    }
    break;
  }
  if (t.count < 2) return false;
  if (pos < s.size() && (s[pos] == ',' || s[pos] == '.')) {
    const std::size_t from = ++pos;
    if (take_digits(s, pos, 3) == 0) return false;
    t.millis = s.substr(from, pos - from);
  }
  return true;
}

// "-->", and the forms older releases and web page translators leave: "->", "- >", "-- >".
// Returns whether the arrow was the standard one.
std::optional<bool> take_arrow(std::string_view s, std::size_t& pos) {
  const std::size_t from = pos;
  if (pos >= s.size() || s[pos] != '-') return std::nullopt;
  ++pos;
  skip_blanks(s, pos);
  if (pos < s.size() && s[pos] == '-') {
    ++pos;
    skip_blanks(s, pos);
  }
  if (pos >= s.size() || s[pos] != '>') return std::nullopt;
  ++pos;
  return s.substr(from, pos - from) == "-->";
}

struct Timing {
  Timestamp start, end;
  bool standard_arrow = true;
  std::size_t rest = 0;  // where what follows the second time (position coordinates) begins
  // A bent arrow or blanks after a colon: players do not read the line as it stands.
  bool bent() const noexcept { return !standard_arrow || start.spaced || end.spaced; }
};

// `line` without the file's byte-order mark.
bool parse_timing(std::string_view line, Timing& t) {
  std::size_t pos = 0;
  skip_blanks(line, pos);
  if (!take_timestamp(line, pos, t.start)) return false;
  skip_blanks(line, pos);
  const auto arrow = take_arrow(line, pos);
  if (!arrow) return false;
  t.standard_arrow = *arrow;
  skip_blanks(line, pos);
  if (!take_timestamp(line, pos, t.end)) return false;
  t.rest = pos;
  // Anything after the second time (position coordinates) must be set apart by a blank.
  return pos == line.size() || is_blank(line[pos]);
}

std::string_view without_mark(std::string_view line) {
  if (line.starts_with(BYTE_ORDER_MARK)) line.remove_prefix(BYTE_ORDER_MARK.size());
  return line;
}

// The lines from `first` to `last` (exclusive) as one view into the text they were cut from.
std::string_view line_span(const std::vector<std::string_view>& lines, std::size_t first,
                           std::size_t last) {
  if (first >= last) return {};
  const char* begin = lines[first].data();
  const char* end = lines[last - 1].data() + lines[last - 1].size();
  return {begin, static_cast<std::size_t>(end - begin)};
}

// Ordered: each kind of timing line is also every kind before it.
enum class LineKind : std::uint8_t {
  other,
  timing,           // a timing line in any form the reader accepts
  timing_millis,    // with milliseconds on both sides: a cue without a number may begin here
  complete_timing,  // with hours too: it may cut a block among text lines
};

struct LineInfo {
  LineKind kind = LineKind::other;
  bool bent = false;  // a timing line to be written in the standard form
};

LineInfo line_info(std::string_view line) {
  line = without_mark(line);
  // Text and number lines are most lines: they are told apart before any parsing.
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] < '0' || line[first] > '9' ||
      line.find('>', first) == std::string_view::npos)
    return {};
  Timing t;
  if (!parse_timing(line, t)) return {};
  LineKind kind = LineKind::timing;
  if (!t.start.millis.empty() && !t.end.millis.empty())
    kind = t.start.complete() && t.end.complete() ? LineKind::complete_timing
                                                  : LineKind::timing_millis;
  return {kind, t.bent()};
}

// The lines of one block, and what each of them is (each line is looked at once).
struct BlockLines {
  std::vector<std::string_view> text;
  std::vector<LineInfo> info;
  LineKind kind(std::size_t i) const { return info[i].kind; }
};

void append_padded(std::string& out, std::string_view digits, std::size_t width) {
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

void append_standard(std::string& out, const Timestamp& t) {
  if (t.count == 2) out += "00:";
  for (std::size_t i = 0; i < t.count; ++i) {
    append_padded(out, t.groups[i], 2);
    out += i + 1 < t.count ? ':' : ',';
  }
  append_padded(out, t.millis.empty() ? "000" : t.millis, 3);
}

// A timing line with a bent arrow or blanks after its colons, in the form players read
// ("00:00:49,412 --> 00:00:52,404").
std::string mended_timing(std::string_view line) {
  const bool marked = line.starts_with(BYTE_ORDER_MARK);
  const std::string_view bare = without_mark(line);
  Timing t;
  parse_timing(bare, t);
  std::string out(marked ? BYTE_ORDER_MARK : "");
  append_standard(out, t.start);
  out += " --> ";
  append_standard(out, t.end);
  out += bare.substr(t.rest);
  return out;
}

void add_cue(SubtitleBuilder& builder, std::string_view number, const BlockLines& lines,
             std::size_t timing, std::string_view body) {
  if (lines.info[timing].bent)
    builder.add_cue_with_timing(number, mended_timing(lines.text[timing]), body);
  else
    builder.add(number, lines.text[timing], body, BlockShape::cue);
}

// One cue's worth of lines: a timing line with milliseconds first is a cue without a number;
// two or more lines are a number line, a timing line and text. Lines without a timing line are
// text, except a bare cue number at their head.
BlockShape add_piece(SubtitleBuilder& builder, const BlockLines& lines, std::size_t first,
                     std::size_t last) {
  if (lines.kind(first) >= LineKind::timing_millis) {
    add_cue(builder, {}, lines, first, line_span(lines.text, first + 1, last));
    return BlockShape::cue;
  }
  if (last - first == 1) {
    builder.add({}, {}, lines.text[first], BlockShape::text_only);
    return BlockShape::text_only;
  }
  if (lines.kind(first + 1) != LineKind::other) {
    add_cue(builder, lines.text[first], lines, first + 1, line_span(lines.text, first + 2, last));
    return BlockShape::cue;
  }
  if (is_cue_number_line(lines.text[first]))
    builder.add(lines.text[first], {}, line_span(lines.text, first + 1, last),
                BlockShape::irregular);
  else
    builder.add({}, {}, line_span(lines.text, first, last), BlockShape::irregular);
  return BlockShape::irregular;
}

// Adds the cues of one block and tells whether any of them has a timing line. A single line that
// is no timing line with milliseconds is text only, kept exactly as it was cut. Inside a block, a
// cue number followed by a timing line, or a complete timing line among the text lines, starts a
// new cue: a blank line was lost there, and without the cut its number and timing would be sent for
// translation. A shorter time range among the text lines ("9:00 --> 17:00") is text.
bool add_block(SubtitleBuilder& builder, std::string_view block, BlockLines& lines) {
  const std::string_view trimmed = trimmed_view(block);
  lines.text.clear();
  lines.info.clear();
  for (std::size_t pos = 0;;) {
    const std::size_t nl = trimmed.find('\n', pos);
    const std::string_view line =
        trimmed.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    lines.text.push_back(line);
    lines.info.push_back(line_info(line));
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  const std::size_t count = lines.text.size();
  if (count == 1 && lines.kind(0) < LineKind::timing_millis) {
    builder.add({}, {}, block, BlockShape::text_only);
    return false;
  }

  bool timed = false;
  std::size_t start = 0;
  // Where the text lines of the cue that begins at `start` begin.
  std::size_t text_from = lines.kind(0) >= LineKind::timing_millis ? 1 : 2;
  for (std::size_t i = 1; i < count; ++i) {
    const bool numbered_cue =
        i + 1 < count && lines.kind(i + 1) != LineKind::other && is_cue_number_line(lines.text[i]);
    const bool unnumbered_cue =
        i >= start + text_from && lines.kind(i) == LineKind::complete_timing;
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
FailureReason not_subrip(std::string_view text, const std::string& name,
                         const std::optional<std::string>& utf16) {
  const std::string_view first_line = without_mark(text.substr(0, text.find('\n')));
  if (is_microdvd_line(first_line)) return {FailureCode::microdvd, {name}};
  if (first_line.starts_with("[Script Info]")) return {FailureCode::substation, {name}};
  if (utf16) return {FailureCode::not_subrip_utf16, {name, *utf16}};
  return {FailureCode::not_subrip, {name}};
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
  return line_info(line).kind != LineKind::other;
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
  DecodedText decoded = decode_text(std::move(bytes), encoding, name);
  const std::optional<std::string> utf16 = std::move(decoded.utf16_without_mark);
  SubtitleBuilder builder(normalize_srt_text(std::move(decoded.text)), std::move(decoded.encoding));
  const std::string_view text = builder.text();
  if (without_mark(text).starts_with("WEBVTT")) throw Failure({FailureCode::webvtt, {name}});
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
  if (!timed && !text.empty()) throw Failure(not_subrip(text, name, utf16));
  return std::move(builder).finish();
}

SubtitleDocument read_srt_file(const std::string& path, std::string_view encoding) {
  std::string bytes;
  try {
    bytes = platform::read_file(path);
  } catch (const platform::FileError& e) {
    throw Failure(file_failure(e));
  }
  return parse_srt(std::move(bytes), path, encoding);
}

}  // namespace kotrel
