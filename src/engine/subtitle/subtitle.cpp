/*
 * Keeps one string and records each block as 32-bit offsets into it, which cue turns back into
 * views on request. The builder takes the text first, then the blocks, while mended timing lines
 * gather in a separate string. Their offsets already count from the end of the text and become
 * valid once finish joins the two.
 */
#include "engine/subtitle/subtitle.hpp"

#include <limits>
#include <stdexcept>

namespace kotrel {

std::string cue_text(const CueView& cue) {
  std::string text(cue.body);
  if (cue.shape != BlockShape::text_only)
    for (char& c : text)
      if (c == '\n') c = ' ';
  return text;
}

CueView SubtitleDocument::cue(std::size_t index) const {
  // An index past the last block throws std::out_of_range.
  const Block& b = blocks_.at(index);
  auto view = [this](Span s) { return std::string_view(text_).substr(s.begin, s.size); };
  return CueView{view(b.number), view(b.timing), view(b.body), b.shape};
}

SubtitleBuilder::SubtitleBuilder(std::string text, TextEncoding encoding) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("the subtitle text is larger than 4 GiB");
  doc_.text_ = std::move(text);
  doc_.encoding_ = std::move(encoding);
}

SubtitleDocument::Span SubtitleBuilder::span(std::string_view part) const {
  // An empty view may have a null pointer, which must not enter the subtraction below.
  if (part.empty()) return {};
  const auto begin = static_cast<std::size_t>(part.data() - doc_.text_.data());
  return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(part.size())};
}

void SubtitleBuilder::add(std::string_view number, std::string_view timing, std::string_view body,
                          BlockShape shape) {
  doc_.blocks_.push_back({span(number), span(timing), span(body), shape});
}

void SubtitleBuilder::add_cue_with_timing(std::string_view number, std::string timing,
                                          std::string_view body) {
  // With 100 bytes of text and one mended line of 29 bytes, the next begins at 129.
  const std::size_t begin = doc_.text_.size() + mended_.size();
  if (begin + timing.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("the subtitle text is larger than 4 GiB");
  mended_ += timing;
  const SubtitleDocument::Span span_of_timing{static_cast<std::uint32_t>(begin),
                                              static_cast<std::uint32_t>(timing.size())};
  doc_.blocks_.push_back({span(number), span_of_timing, span(body), BlockShape::cue});
}

SubtitleDocument SubtitleBuilder::finish() && {
  // Appending may move the string, so views taken from text() must not be used after this.
  doc_.text_ += mended_;
  return std::move(doc_);
}

}  // namespace kotrel
