// Unicode helpers over UTF-8 std::string: the program's whitespace set, trimming, UTF-8 checks
// and code-point iteration, and the character classes and case mappings the rules need (ICU).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kotrel {

// True for exactly the 29 whitespace characters the program recognises (U+200B, U+180E and
// U+FEFF are not among them).
bool is_whitespace(char32_t c) noexcept;

// The six ASCII blanks (space, tab, LF, VT, FF, CR): the separators of text sent for
// translation and of values read from the environment, where the wider set above is not wanted.
constexpr bool is_ascii_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// Removes ASCII blanks from both ends; any bytes.
std::string_view trim_ascii_spaces(std::string_view text) noexcept;
// Whether `text` is empty or nothing but ASCII blanks: the texts a translation client answers
// itself, as they are, without asking the service (a text of U+00A0 still goes to it).
bool is_ascii_blank(std::string_view text) noexcept;

// A-Z as a-z, every other byte as it is: for what is ASCII by definition (encoding names, URL
// schemes and hosts, file extensions, tag names, markers in a page), where neither Unicode case
// rules nor the user's locale may apply.
constexpr char ascii_lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ascii_lower(std::string_view text);

// Removes whitespace from both ends. The input must be valid UTF-8.
std::string trim_whitespace(std::string_view text);
// The same, as a view into `text` (no copy).
std::string_view trimmed_view(std::string_view text) noexcept;

// Whether `text` is nothing but whitespace: Unicode whitespace when it is valid UTF-8, the ASCII
// blanks otherwise. A translation that is blank says nothing, whatever the service meant by it.
bool is_blank_text(std::string_view text) noexcept;

// Byte offset of the first invalid UTF-8 sequence, or nullopt when the text is valid.
// Overlong forms, surrogates and values above U+10FFFF are invalid.
std::optional<std::size_t> find_invalid_utf8(std::string_view text) noexcept;
inline bool is_valid_utf8(std::string_view text) noexcept {
  return !find_invalid_utf8(text);
}

// Decodes the code point at `pos` (< size) and advances `pos` past it. An ill-formed sequence
// gives U+FFFD and is stepped over as one (1 to 3 bytes), so callers never overrun.
char32_t next_code_point(std::string_view text, std::size_t& pos) noexcept;
// Decodes the code point that ends at `end` (exclusive, > 0); U+FFFD when it is ill-formed.
char32_t previous_code_point(std::string_view text, std::size_t end) noexcept;
// Appends `c` as UTF-8; a surrogate or a value above U+10FFFF is appended as U+FFFD.
void append_utf8(std::string& out, char32_t c);

// Decimal value 0-9 of a character of general category Nd in any script, or -1.
int decimal_digit_value(char32_t c) noexcept;
// Letters (L*), numbers (N*) and the underscore.
bool is_word_char(char32_t c) noexcept;
// The Unicode property Cased.
bool is_cased(char32_t c) noexcept;

// Full (possibly multi-character) case mappings of one code point, as UTF-8.
std::string full_title_case(char32_t c);
std::string full_lower_case(char32_t c);
// Full lower-case mapping of a whole text.
std::string to_lower(std::string_view text);

}  // namespace kotrel
