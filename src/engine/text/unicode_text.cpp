#include "engine/text/unicode_text.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>

namespace kotrel {

namespace {

// The root locale: case mappings must not depend on the user's locale (no Turkish dotless i).
constexpr const char* ROOT_LOCALE = "";

// Largest full case mapping of one code point is three UTF-16 units; leave room to spare.
constexpr int32_t CASE_BUFFER_UNITS = 16;

using CaseFunction = int32_t (*)(const char16_t* src, int32_t len, char16_t* dest, int32_t cap,
                                 UErrorCode& err);

std::string map_one_code_point(char32_t c, CaseFunction map) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return {};
  }
  std::array<char16_t, 2> src{};
  int32_t src_len = 0;
  UBool error = false;
  U16_APPEND(src.data(), src_len, 2, static_cast<UChar32>(c), error);
  std::array<char16_t, CASE_BUFFER_UNITS> dest{};
  UErrorCode err = U_ZERO_ERROR;
  const int32_t len = map(src.data(), src_len, dest.data(), CASE_BUFFER_UNITS, err);
  std::string out;
  if (U_FAILURE(err) || error) {
    // Cannot happen for a valid scalar value; keep the character as it is.
    append_utf8(out, c);
    return out;
  }
  for (int32_t i = 0; i < len;) {
    UChar32 cp = 0;
    U16_NEXT(dest.data(), i, len, cp);
    append_utf8(out, static_cast<char32_t>(cp));
  }
  return out;
}

const uint8_t* bytes(std::string_view text) noexcept {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// The code point that ends at `end` (exclusive), looking no further back than `floor`; moves
// `end` to its start. ICU's backward step takes 32-bit offsets, and a code point is at most
// U8_MAX_LENGTH bytes, so it is given only the last few bytes.
char32_t step_back(std::string_view text, std::size_t floor, std::size_t& end) noexcept {
  const std::size_t base = end - floor > U8_MAX_LENGTH ? end - U8_MAX_LENGTH : floor;
  auto offset = static_cast<int32_t>(end - base);
  UChar32 c = 0;
  U8_PREV_OR_FFFD(bytes(text) + base, 0, offset, c);
  end = base + static_cast<std::size_t>(offset);
  return static_cast<char32_t>(c);
}

}  // namespace

bool is_whitespace(char32_t c) noexcept {
  if (c < 0x80) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
  }
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trimmed_view(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_whitespace(next_code_point(text, next))) {
      break;
    }
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end;
    if (!is_whitespace(step_back(text, begin, start))) {
      break;
    }
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string trim_whitespace(std::string_view text) {
  return std::string(trimmed_view(text));
}

bool is_blank_text(std::string_view text) noexcept {
  return is_valid_utf8(text) ? trimmed_view(text).empty() : trim_ascii_spaces(text).empty();
}

std::string_view trim_ascii_spaces(std::string_view text) noexcept {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

bool is_ascii_blank(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(), is_ascii_space);
}

std::optional<std::size_t> find_invalid_utf8(std::string_view text) noexcept {
  const uint8_t* s = bytes(text);
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (U8_IS_SINGLE(s[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, n, c);
    if (c < 0) {
      return start;
    }
  }
  return std::nullopt;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) noexcept {
  UChar32 c = 0;
  U8_NEXT_OR_FFFD(bytes(text), pos, text.size(), c);
  return static_cast<char32_t>(c);
}

char32_t previous_code_point(std::string_view text, std::size_t end) noexcept {
  return step_back(text, 0, end);
}

void append_utf8(std::string& out, char32_t c) {
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
  if (error) {
    length = 0;
    U8_APPEND_UNSAFE(buffer, length, 0xFFFD);
  }
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

int decimal_digit_value(char32_t c) noexcept {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') ? static_cast<int>(c - '0') : -1;
  }
  const auto cp = static_cast<UChar32>(c);
  if (u_charType(cp) != U_DECIMAL_DIGIT_NUMBER) {
    return -1;
  }
  return u_charDigitValue(cp);
}

bool is_word_char(char32_t c) noexcept {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool is_cased(char32_t c) noexcept {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED) != 0;
}

std::string full_title_case(char32_t c) {
  // The whole "string" is this one code point, titled as it stands: no word-break iterator and
  // no adjustment past uncased characters, so e.g. U+0345 still gets its title form.
  return map_one_code_point(
      c, [](const char16_t* src, int32_t len, char16_t* dest, int32_t cap, UErrorCode& err) {
        return icu::CaseMap::toTitle(ROOT_LOCALE,
                                     U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT,
                                     nullptr, src, len, dest, cap, nullptr, err);
      });
}

std::string full_lower_case(char32_t c) {
  if (c < 0x80) {
    return std::string(1, ascii_lower(static_cast<char>(c)));
  }
  return map_one_code_point(
      c, [](const char16_t* src, int32_t len, char16_t* dest, int32_t cap, UErrorCode& err) {
        return icu::CaseMap::toLower(ROOT_LOCALE, 0, src, len, dest, cap, nullptr, err);
      });
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string to_lower(std::string_view text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return ascii_lower(text);
  // Whole-text mapping keeps context-dependent rules such as the final sigma.
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode err = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower(ROOT_LOCALE, 0,
                            icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                            nullptr, err);
  if (U_FAILURE(err)) {
    return std::string(text);
  }
  return out;
}

}  // namespace kotrel
