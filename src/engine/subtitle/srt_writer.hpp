// Writing the subtitle model back as a SubRip file: each block as its number and timing lines and
// its one-line final text, blocks separated by one blank line, the file ended by one line break,
// every LF written as the platform's line separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/subtitle/subtitle.hpp"

namespace kotrel {

// Appends one block to `out`: its number line (when it has one), its timing line (when it has
// one) and the final text.
void append_block(std::string& out, const CueView& cue, std::string_view final_text);

// Collects the output block by block. The output is kept in pieces (one per batch) so a large
// file is never copied or regrown in one allocation.
class SrtWriter {
 public:
  void add(const CueView& cue, std::string_view final_text);
  // Closes the current piece; the next block starts a new one.
  void end_piece();
  // The file content, in pieces to be written one after the other. The writer is empty afterwards.
  std::vector<std::string> finish();

 private:
  std::vector<std::string> pieces_;
  bool piece_open_ = false;
  bool any_block_ = false;
};

}  // namespace kotrel
