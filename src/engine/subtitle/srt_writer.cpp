/*
 * Each block goes into the open piece, and finish hands all pieces over and resets the state, so
 * the writer can be filled again.
 */
#include "engine/subtitle/srt_writer.hpp"

#include "platform/line_ends.hpp"

namespace kotrel {

void append_block(std::string& out, const CueView& cue, std::string_view final_text) {
  if (!cue.number.empty()) {
    out += cue.number;
    out += '\n';
  }
  if (!cue.timing.empty()) {
    out += cue.timing;
    out += '\n';
  }
  out += final_text;
}

void SrtWriter::add(const CueView& cue, std::string_view final_text) {
  if (!piece_open_) {
    pieces_.emplace_back();
    piece_open_ = true;
  }
  std::string& piece = pieces_.back();
  // any_block_ outlasts end_piece, so a later piece starts with the blank line that parts it from
  // the previous one.
  if (any_block_) piece += "\n\n";
  append_block(piece, cue, final_text);
  any_block_ = true;
}

void SrtWriter::end_piece() {
  if (piece_open_) pieces_.back().shrink_to_fit();  // pieces live until the write: no slack
  piece_open_ = false;
}

std::vector<std::string> SrtWriter::finish() {
  // Without any block, one empty piece is made to carry the closing line break.
  if (pieces_.empty()) pieces_.emplace_back();
  pieces_.back() += '\n';
  for (std::string& piece : pieces_) platform::to_platform_line_ends(piece);
  std::vector<std::string> out = std::move(pieces_);
  pieces_.clear();
  piece_open_ = false;
  any_block_ = false;
  return out;
}

}  // namespace kotrel
