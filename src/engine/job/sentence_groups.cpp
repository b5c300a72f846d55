/*
 * Tells where a sentence ends, reads the times of a cue, and divides one translation over the cues
 * its original came from. The first two help to decide which cues are joined before sending;
 * splits_at_characters and split_like do the way back. split_like gathers the places where the
 * text may be cut, then gives each part but the last the cut nearest to its share of the
 * original's length. Lengths are compared in code points, while the cuts themselves are byte
 * offsets into UTF-8. Nothing is kept between calls.
 */
#include "engine/job/sentence_groups.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/text/unicode_text.hpp"

namespace kotrel {

namespace {

// An ellipsis counts as an end, so a cue that trails off with one is not joined to the next.
constexpr std::array<char32_t, 7> SENTENCE_ENDS = {U'.', U'!', U'?', U'…', U'。', U'！', U'？'};
constexpr std::array<char32_t, 9> CLOSING_QUOTES = {U'"', U'\'', U'”',  U'’', U'»',
                                                    U'›', U'」', U'』', U'）'};

template <std::size_t N>
bool is_one_of(char32_t c, const std::array<char32_t, N>& set) {
  return std::find(set.begin(), set.end(), c) != set.end();
}

// Digits at `pos`, exactly `count` of them; advances `pos`.
std::optional<long long> digits(std::string_view text, std::size_t& pos, std::size_t count) {
  long long value = 0;
  for (std::size_t i = 0; i < count; ++i, ++pos) {
    // On failure pos stays where the bad character is; the callers give up then and do not use it
    // again.
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return std::nullopt;
    value = value * 10 + (text[pos] - '0');
  }
  return value;
}

// "HH:MM:SS,mmm" (or with a full stop) at `pos`; hours may have one to three digits.
std::optional<long long> timestamp(std::string_view text, std::size_t& pos) {
  std::size_t hour_digits = 0;
  // The digits are counted first because digits() wants an exact number. A fourth hour digit is
  // left standing and fails the test for the colon.
  while (pos + hour_digits < text.size() && hour_digits < 3 && text[pos + hour_digits] >= '0' &&
         text[pos + hour_digits] <= '9')
    ++hour_digits;
  if (hour_digits == 0) return std::nullopt;
  const auto h = digits(text, pos, hour_digits);
  // The bounds test comes first, and the comparison itself steps past the colon.
  if (!h || pos >= text.size() || text[pos++] != ':') return std::nullopt;
  const auto m = digits(text, pos, 2);
  if (!m || pos >= text.size() || text[pos++] != ':') return std::nullopt;
  const auto s = digits(text, pos, 2);
  if (!s || pos >= text.size() || (text[pos] != ',' && text[pos] != '.')) return std::nullopt;
  ++pos;
  const auto ms = digits(text, pos, 3);
  if (!ms) return std::nullopt;
  // "00:01:02,500" gives (1 * 60 + 2) * 1000 + 500 = 62500.
  return ((*h * 60 + *m) * 60 + *s) * 1000 + *ms;
}

// A place where the translation may be cut: the previous part ends at `end`, the next begins at
// `begin` (bytes), `position` characters from the start.
struct Cut {
  // end and begin differ by the blanks between two words, which belong to neither part; for a cut
  // between characters they are equal.
  std::size_t end = 0;
  std::size_t begin = 0;
  std::size_t position = 0;
};

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) next_code_point(text, pos);
  return count;
}

// Cuts between words: where a run of blanks ends.
std::vector<Cut> word_cuts(std::string_view text) {
  std::vector<Cut> cuts;
  std::size_t position = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!is_ascii_space(text[pos])) {
      next_code_point(text, pos);
      ++position;
      continue;
    }
    const std::size_t end = pos;
    while (pos < text.size() && is_ascii_space(text[pos])) {
      ++pos;
      ++position;
    }
    // Blanks at the very start or end make no cut, as one side would be empty. In "ab  cd" the cut
    // has end 2, begin 4 and position 4.
    if (end > 0 && pos < text.size()) cuts.push_back({end, pos, position});
  }
  return cuts;
}

// Cuts between user-perceived characters (ICU's grapheme clusters), so a Thai vowel sign or a
// combining mark stays with its letter.
std::vector<Cut> character_cuts(std::string_view text) {
  std::vector<Cut> cuts;
  UErrorCode status = U_ZERO_ERROR;
  // A UText opened on UTF-8 counts in bytes, so the boundaries found below serve directly as
  // offsets into text.
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  UBreakIterator* breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
  if (U_SUCCESS(status)) ubrk_setUText(breaks, utext, &status);
  if (U_SUCCESS(status)) {
    std::size_t counted_to = 0;
    std::size_t position = 0;
    for (int32_t b = ubrk_next(breaks); b != UBRK_DONE; b = ubrk_next(breaks)) {
      const auto at = static_cast<std::size_t>(b);
      // The last boundary is the end of the text, where nothing is left to cut.
      if (at >= text.size()) break;
      // Counts only the stretch since the previous boundary, so the text is gone through once
      // rather than from its start for each cut.
      position += code_points(text.substr(counted_to, at - counted_to));
      counted_to = at;
      cuts.push_back({at, at, position});
    }
  }
  ubrk_close(breaks);
  utext_close(utext);
  return cuts;
}

}  // namespace

bool ends_sentence(std::string_view text) {
  const std::string_view trimmed = trim_ascii_spaces(text);
  // A byte offset into text itself, just past its last character that is not a blank.
  std::size_t end = static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size();
  while (end > 0) {
    const char32_t c = previous_code_point(text, end);
    // The character is encoded again only to learn how many bytes to step back.
    std::string tail;
    append_utf8(tail, c);
    if (is_one_of(c, SENTENCE_ENDS)) return true;
    // Closing quotes are stepped over to reach the mark inside them: in "Go." with its quotes, the
    // full stop decides.
    if (!is_one_of(c, CLOSING_QUOTES)) return false;
    end -= std::min(end, tail.size());
  }
  // Reached when no characters are left: the text was empty or held closing quotes alone.
  return false;
}

std::optional<CueTimes> parse_cue_times(std::string_view timing) {
  std::size_t pos = 0;
  while (pos < timing.size() && is_ascii_space(timing[pos])) ++pos;
  const auto start = timestamp(timing, pos);
  if (!start) return std::nullopt;
  while (pos < timing.size() && is_ascii_space(timing[pos])) ++pos;
  if (timing.substr(pos, 3) != "-->") return std::nullopt;
  pos += 3;
  while (pos < timing.size() && is_ascii_space(timing[pos])) ++pos;
  const auto end = timestamp(timing, pos);
  if (!end) return std::nullopt;
  // What follows the end time on the line is not looked at.
  return CueTimes{*start, *end};
}

bool splits_at_characters(std::string_view target_code) {
  // Takes the bare code or one with a subtag: "zh" and "zh-TW" match, "tha" does not. Case
  // matters.
  for (std::string_view language : {"zh", "ja", "th"})
    if (target_code == language ||
        (target_code.starts_with(language) && target_code.size() > 2 && target_code[2] == '-'))
      return true;
  return false;
}

std::vector<std::string> split_like(std::string_view translation,
                                    const std::vector<std::string_view>& originals,
                                    bool by_characters) {
  const std::size_t parts = originals.size();
  if (parts == 0) return {};
  const std::string_view text = trim_ascii_spaces(translation);
  if (parts == 1) return {std::string(text)};

  std::vector<Cut> cuts = by_characters ? std::vector<Cut>{} : word_cuts(text);
  // With fewer gaps between words than cuts needed, words themselves are cut: a single word for
  // two cues has no gap at all.
  if (cuts.size() < parts - 1) cuts = character_cuts(text);
  const std::size_t length = code_points(text);
  std::vector<std::size_t> weights;
  std::size_t total_weight = 0;
  for (std::string_view original : originals) {
    weights.push_back(code_points(trim_ascii_spaces(original)));
    total_weight += weights.back();
  }
  // Avoids a division by zero when the originals are all blank; every goal is then 0.
  if (total_weight == 0) total_weight = 1;

  std::vector<std::string> out;
  out.reserve(parts);
  std::size_t begin = 0;       // byte where the current part begins
  std::size_t next_cut = 0;    // first cut still free
  std::size_t weight_sum = 0;  // weights of the parts before the next cut
  for (std::size_t k = 0; k + 1 < parts; ++k) {
    weight_sum += weights[k];
    // The share of the originals up to here, scaled to the translation: originals of 10 and 30
    // characters and a translation of 20 put the first goal at 20 * 10 / 40 = 5.
    const double goal = static_cast<double>(length) * static_cast<double>(weight_sum) /
                        static_cast<double>(total_weight);
    // Leave a cut for each part still to come; with too few cuts the rest stay empty.
    const std::size_t cuts_left_after = parts - 2 - k;
    if (next_cut + cuts_left_after >= cuts.size()) {
      out.emplace_back(trim_ascii_spaces(text.substr(begin)));
      begin = text.size();
      continue;
    }
    // The furthest cut this part may take: of 5 cuts for 3 parts, the first part may go up to
    // index 3, leaving index 4 for the second. The test above keeps the subtraction from wrapping.
    const std::size_t last = cuts.size() - 1 - cuts_left_after;
    std::size_t best = next_cut;
    for (std::size_t c = next_cut; c <= last; ++c) {
      // Strictly nearer, so of two cuts equally far from the goal the earlier one wins.
      if (std::abs(static_cast<double>(cuts[c].position) - goal) <
          std::abs(static_cast<double>(cuts[best].position) - goal))
        best = c;
    }
    out.emplace_back(trim_ascii_spaces(text.substr(begin, cuts[best].end - begin)));
    begin = cuts[best].begin;
    // Each cut is used once and the next search starts after it, which keeps the parts in order.
    next_cut = best + 1;
  }
  out.emplace_back(begin < text.size() ? trim_ascii_spaces(text.substr(begin)) : "");
  return out;
}

}  // namespace kotrel
