// The subtitle model: a SubRip file as read, cut into blocks, each block split into its number
// line, timing line and text lines. The reader builds it (srt_reader.hpp), the job translates its
// cue texts, and the writer turns it back into a file (srt_writer.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/subtitle/text_decoding.hpp"

namespace kotrel {

// How a block was found.
enum class BlockShape : std::uint8_t {
  // A timing line, the number line before it (empty when the cue has none), then the text lines
  // (possibly none).
  cue,
  // A single line: all of it is text; it has no number or timing line.
  text_only,
  // Two or more lines without a timing line: a bare cue number at their head is kept as the
  // number line, every other line is text; named in the job's warning.
  irregular,
};

// One block, as views into the document's text.
struct CueView {
  std::string_view number;  // empty unless the block has a number line
  std::string_view timing;  // empty unless the block is a cue
  // The text lines, separated by LF, as they stand in the file. A text_only block keeps the
  // block exactly as it was cut (untrimmed: an LF left at its head by a run of three LFs stays).
  std::string_view body;
  BlockShape shape = BlockShape::text_only;
};

// The text sent for translation: the body's lines joined with single blanks.
std::string cue_text(const CueView& cue);

class SubtitleDocument {
 public:
  SubtitleDocument() = default;
  SubtitleDocument(const SubtitleDocument&) = delete;
  SubtitleDocument& operator=(const SubtitleDocument&) = delete;
  SubtitleDocument(SubtitleDocument&&) noexcept = default;
  SubtitleDocument& operator=(SubtitleDocument&&) noexcept = default;

  // The normalized text that every view points into, followed by the timing lines the reader
  // mended (see SubtitleBuilder::add_cue_with_timing).
  const std::string& text() const noexcept { return text_; }
  // The encoding the file was read in.
  const TextEncoding& encoding() const noexcept { return encoding_; }
  // Number of blocks; at least 1 for any document read from a file.
  std::size_t size() const noexcept { return blocks_.size(); }
  CueView cue(std::size_t index) const;

 private:
  friend class SubtitleBuilder;

  // Offsets keep a block at 28 bytes: a film of a million cues costs 28 MB here, not 56.
  struct Span {
    std::uint32_t begin = 0;
    std::uint32_t size = 0;
  };
  struct Block {
    Span number;
    Span timing;
    Span body;
    BlockShape shape = BlockShape::text_only;
  };

  std::string text_;
  std::vector<Block> blocks_;
  TextEncoding encoding_;
};

// Builds a document over a text: the reader's side of the model.
class SubtitleBuilder {
 public:
  // Throws std::length_error when the text is too large for the model's offsets (4 GiB).
  explicit SubtitleBuilder(std::string text, TextEncoding encoding = {});
  const std::string& text() const noexcept { return doc_.text_; }
  void reserve(std::size_t blocks) { doc_.blocks_.reserve(blocks); }
  // Each view must lie inside text().
  void add(std::string_view number, std::string_view timing, std::string_view body,
           BlockShape shape);
  // Adds a cue whose timing line is not the text's own but a mended form of it; it is kept after
  // the text, so the views taken from text() stay valid.
  void add_cue_with_timing(std::string_view number, std::string timing, std::string_view body);
  SubtitleDocument finish() &&;

 private:
  SubtitleDocument::Span span(std::string_view part) const;
  SubtitleDocument doc_;
  std::string mended_;  // timing lines to be appended to the text by finish()
};

}  // namespace kotrel
