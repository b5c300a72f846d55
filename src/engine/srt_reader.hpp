// Reading a SubRip file into the subtitle model: checking and decoding its bytes, normalizing line
// ends and blank lines, cutting it into blocks and splitting each block into its lines.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/subtitle.hpp"

namespace kotrel {

// The input cannot be read as subtitles; what() names the file and says why.
class SubtitleReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns CR LF and lone CR into LF, empties every line that holds only whitespace (so such a line
// still separates two cues), and trims the whole text. Valid UTF-8 in, valid UTF-8 out.
std::string normalize_srt_text(std::string text);

// Builds the document from a file's bytes; `name` is how messages refer to the file. Throws
// SubtitleReadError.
SubtitleDocument parse_srt(std::string bytes, const std::string& name);

// Reads and parses a file. Throws FileError or SubtitleReadError.
SubtitleDocument read_srt_file(const std::string& path);

}  // namespace kotrel
