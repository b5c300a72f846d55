/*
 * Decodes, encodes, checks, trims, classifies and case-maps UTF-8 text, one code point at a time
 * where it can. next_code_point is the decoder the others build on: previous_code_point backs up
 * and then calls it, and trimmed_view uses both. Case mapping goes the other way as well, from a
 * code point through UTF-16 and ICU back to UTF-8 with append_utf8. No function keeps state
 * between calls, and several answer ASCII by plain comparison before turning to ICU.
 */
#include "engine/unicode_text.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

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
  // Surrogates and values past U+10FFFF are not characters, so they map to an empty string.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return {};
  }
  std::array<char16_t, 2> src{};
  int32_t src_len = 0;
  UBool error = false;
  // Writes one unit below U+10000 and a surrogate pair from there on; src_len becomes 1 or 2.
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
  // One character can map to several: U+00DF in title case comes back as "Ss", so the loop runs
  // twice. U16_NEXT moves i by one or two units.
  for (int32_t i = 0; i < len;) {
    UChar32 cp = 0;
    U16_NEXT(dest.data(), i, len, cp);
    append_utf8(out, static_cast<char32_t>(cp));
  }
  return out;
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

// The result points into the caller's bytes and must not outlive them. Text that is all whitespace
// gives an empty view, because the second loop cannot pass begin.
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
    std::size_t start = end - 1;
    // Finds the first byte of the last character by stepping over continuation bytes (10xxxxxx).
    // It becomes the new end only if that character is whitespace; malformed bytes decode to
    // U+FFFD, which stops the trimming.
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    if (!is_whitespace(previous_code_point(text, end))) {
      break;
    }
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string trim_whitespace(std::string_view text) {
  return std::string(trimmed_view(text));
}

std::string_view trim_ascii_spaces(std::string_view text) noexcept {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

// Gives the offset of the first byte of the first malformed sequence, not of the byte inside it
// that broke the rule. Empty text is valid.
std::optional<std::size_t> find_invalid_utf8(std::string_view text) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    char32_t min = 0;
    char32_t cp = 0;
    // min is the smallest value that needs this many bytes; anything below it is an overlong form.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      min = 0x80;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      min = 0x800;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      min = 0x10000;
      cp = b & 0x07;
    } else {
      return i;  // continuation byte, C0/C1 (always overlong) or F5..FF
    }
    // A sequence cut off by the end of the text; this must precede the loop, which reads len bytes
    // unchecked.
    if (n - i < len) {
      return i;
    }
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        return i;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800; ED A0 80 to the surrogate 0xD800; F4 90 80 80 to
    // 0x110000. All three are refused here.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return i;
    }
    i += len;
  }
  return std::nullopt;
}

// pos must be less than text.size(), as the first byte is read unchecked. Each return moves pos on
// by at least one byte, so a loop over the text ends.
char32_t next_code_point(std::string_view text, std::size_t& pos) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const unsigned char b = s[pos];
  if (b < 0x80) {
    ++pos;
    return b;
  }
  // Valid input is assumed; anything else yields U+FFFD for one byte so callers never overrun.
  std::size_t len = 0;
  char32_t cp = 0;
  if (b >= 0xC0 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF7) {
    len = 4;
    cp = b & 0x07;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (n - pos < len) {
    ++pos;
    return 0xFFFD;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char t = s[pos + k];
    if ((t & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (t & 0x3F);
  }
  pos += len;
  return cp;
}

// end must be from 1 to text.size(); at 0 the subtraction would wrap. It looks back four bytes at
// most, the longest UTF-8 form.
char32_t previous_code_point(std::string_view text, std::size_t end) noexcept {
  std::size_t start = end - 1;
  const std::size_t limit = end >= 4 ? end - 4 : 0;
  while (start > limit && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  std::size_t pos = start;
  const char32_t cp = next_code_point(text.substr(0, end), pos);
  // The character must finish exactly at end. For "A" followed by a stray 0x80, decoding starts at
  // "A" and stops one byte short, so the answer is U+FFFD.
  return pos == end ? cp : 0xFFFD;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char buf[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 2);
  } else if (c < 0x10000) {
    const char buf[3] = {static_cast<char>(0xE0 | (c >> 12)),
                         static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 3);
  } else {
    const char buf[4] = {
        static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 4);
  }
}

// -1 means no decimal digit. U+0663 gives 3, while the Roman numeral U+2163 is a letter number and
// gives -1.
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
  // All number categories count, so U+00BD is a word character; combining marks such as U+0301 are
  // not.
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool is_cased(char32_t c) noexcept {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED) != 0;
}

// Title case is not always upper case: U+01C6 becomes U+01C5, not U+01C4.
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

// Without neighbours there is no final sigma: U+03A3 always becomes U+03C3 here, whereas to_lower
// can give U+03C2 at the end of a word.
std::string full_lower_case(char32_t c) {
  if (c < 0x80) {
    return std::string(1, static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
  }
  return map_one_code_point(
      c, [](const char16_t* src, int32_t len, char16_t* dest, int32_t cap, UErrorCode& err) {
        return icu::CaseMap::toLower(ROOT_LOCALE, 0, src, len, dest, cap, nullptr, err);
      });
}

std::string to_lower(std::string_view text) {
  bool ascii = true;
  for (const char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string out(text);
    for (char& ch : out) {
      if (ch >= 'A' && ch <= 'Z') {
        ch = static_cast<char>(ch + ('a' - 'A'));
      }
    }
    return out;
  }
  // Whole-text mapping keeps context-dependent rules such as the final sigma.
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode err = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower(ROOT_LOCALE, 0,
                            icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                            nullptr, err);
  // The sink may hold part of the result by now, so the text is returned unchanged instead.
  if (U_FAILURE(err)) {
    return std::string(text);
  }
  return out;
}

}  // namespace kotrel
