// Cutting a text too long for one translation request into pieces that can be sent one by one
// and joined back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kotrel {

// A piece of a long text and what joins it to the next piece.
struct TextPiece {
  std::string text;
  std::string joiner;
};

// Cuts `text` into pieces of at most `max_chars` code points: after a sentence end where one
// fits, else at whitespace, else between code points. Pieces plus joiners give back the text.
// Runs in time linear in the length of the text.
std::vector<TextPiece> split_long_text(std::string_view text, std::size_t max_chars);

}  // namespace kotrel
