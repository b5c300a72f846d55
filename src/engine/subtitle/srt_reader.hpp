// Reading a SubRip file into the subtitle model: decoding its bytes, normalizing line ends and
// blank lines, cutting it into blocks, mending blocks that plainly lost a blank line or a number,
// and splitting each block into its lines.
#pragma once

#include <string>
#include <string_view>

#include "engine/subtitle/subtitle.hpp"
#include "engine/subtitle/text_decoding.hpp"

namespace kotrel {

// Turns CR LF and lone CR into LF, empties every line that holds only whitespace (so such a line
// still separates two cues), and trims the whole text. Valid UTF-8 in, valid UTF-8 out.
std::string normalize_srt_text(std::string text);

// A SubRip timing line, recognised tolerantly: "00:00:01,000 --> 00:00:04,000", also with a dot
// before the milliseconds, without hours or milliseconds, with extra blanks, followed by position
// coordinates, with the arrow written "->", "- >" or "-- >", or with blanks after the colons
// ("00: 00: 49,412"). Timing lines are copied as they stand, except the last two forms, which
// players do not read: those are written as "00:00:49,412 --> 00:00:52,404".
bool is_timing_line(std::string_view line) noexcept;
// A cue number: ASCII digits, possibly between blanks (and after the file's byte-order mark).
bool is_cue_number_line(std::string_view line) noexcept;

// Builds the document from a file's bytes, read in `encoding` (see decode_text); `name` is how
// messages refer to the file. Throws Failure: the bytes are no text (decode_text), or the text is
// no SubRip (not_subrip, webvtt, microdvd, substation, not_subrip_utf16).
SubtitleDocument parse_srt(std::string bytes, const std::string& name,
                           std::string_view encoding = AUTO_ENCODING);

// Reads and parses a file. Throws Failure, for a file that cannot be read too.
SubtitleDocument read_srt_file(const std::string& path, std::string_view encoding = AUTO_ENCODING);

}  // namespace kotrel
