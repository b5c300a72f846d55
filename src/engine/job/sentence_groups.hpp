// Sentences across cues: which consecutive cues form one sentence to translate whole, and how the
// translation of a joined sentence is split back over its cues.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kotrel {

// A joined group never holds more cues than this, never spans a longer pause between two of its
// cues, and never grows past this many bytes: far below what one request may carry.
inline constexpr std::size_t MAX_GROUP_CUES = 5;
inline constexpr long long MAX_GROUP_GAP_MS = 2'000;
inline constexpr std::size_t MAX_GROUP_BYTES = 1'500;

// True when `text` ends a sentence: its last character (closing quotes after it aside) is one of
// . ! ? … 。 ！ ？
bool ends_sentence(std::string_view text);

// Start and end of a timing line ("00:01:02,345 --> 00:01:04,000") in milliseconds; nullopt when
// the line is not one.
struct CueTimes {
  long long start_ms = 0;
  long long end_ms = 0;
};
std::optional<CueTimes> parse_cue_times(std::string_view timing);

// Targets written without blanks between words (Chinese, Japanese, Thai): their translations are
// split at character boundaries rather than at blanks.
bool splits_at_characters(std::string_view target_code);

// `translation` cut into one part per original text, the parts' lengths in proportion to the
// originals' (in characters): at blanks between words, or at character boundaries when
// `by_characters` or when it has too few words. Parts are trimmed; none is empty unless the
// translation has fewer characters than there are originals.
std::vector<std::string> split_like(std::string_view translation,
                                    const std::vector<std::string_view>& originals,
                                    bool by_characters);

}  // namespace kotrel
