#include "settings/json_compat.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

namespace kotrel {

namespace {

constexpr std::string_view LARGEST_DOUBLE = "1.7976931348623157e308";
constexpr std::string_view REPLACEMENT_ESCAPE = "\\ufffd";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the JSON number that starts at `pos`, or 0 when none does. It ends where the
// parser's scanner ends it; a malformed number (such as "1." or "-") gives 0 and is left for
// the parser to reject.
std::size_t number_length(std::string_view text, std::size_t pos) {
  std::size_t i = pos;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i - start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i == text.size() || !is_digit(text[i])) return 0;
  if (text[i] == '0') {
    ++i;
  } else {
    digits();
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (digits() == 0) return 0;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return 0;
  }
  return i - pos;
}

// Rough power of ten of a nonzero JSON number: enough to tell a huge magnitude from a tiny one.
long long decimal_magnitude(std::string_view number) {
  constexpr long long CAP = 1'000'000'000;  // far beyond any double; keeps the sum from overflowing
  std::size_t i = number.front() == '-' ? 1 : 0;
  long long magnitude = 0;
  while (i < number.size() && is_digit(number[i])) {
    if (magnitude > 0 || number[i] != '0') ++magnitude;
    ++i;
  }
  if (i < number.size() && number[i] == '.') {
    ++i;
    if (magnitude == 0) {
      while (i < number.size() && number[i] == '0') {
        --magnitude;
        ++i;
      }
    }
    while (i < number.size() && is_digit(number[i])) ++i;
  }
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    const bool negative = number[i] == '-';
    if (number[i] == '+' || number[i] == '-') ++i;
    long long exponent = 0;
    for (; i < number.size(); ++i) exponent = std::min(CAP, exponent * 10 + (number[i] - '0'));
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

// True when the number rounds to infinity as a double, which the parser refuses. A number too
// close to zero is read as 0 and needs nothing; from_chars reports both as out of range.
bool overflows_double(std::string_view number) {
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  return result.ec == std::errc::result_out_of_range && decimal_magnitude(number) > 0;
}

std::optional<unsigned> hex4(std::string_view text, std::size_t pos) {
  if (pos + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = pos; i < pos + 4; ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

// The UTF-16 unit of a \u escape at `pos`, or nullopt when there is no such escape there.
std::optional<unsigned> escaped_unit(std::string_view text, std::size_t pos) {
  if (pos + 2 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return std::nullopt;
  return hex4(text, pos + 2);
}

bool is_high_surrogate(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Copies the string that opens at `pos` and returns the position after it (the end of the text
// when it is not closed). A surrogate escape without its partner becomes \ufffd.
std::size_t copy_string(std::string_view json, std::size_t pos, std::string& out) {
  out += json[pos];
  std::size_t i = pos + 1;
  while (i < json.size()) {
    const char c = json[i];
    if (c == '"') {
      out += c;
      return i + 1;
    }
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (const std::optional<unsigned> unit = escaped_unit(json, i)) {
      std::size_t length = 6;
      if (is_high_surrogate(*unit)) {
        const std::optional<unsigned> next = escaped_unit(json, i + 6);
        if (next && is_low_surrogate(*next)) length = 12;
      }
      if (length == 6 && (is_high_surrogate(*unit) || is_low_surrogate(*unit))) {
        out += REPLACEMENT_ESCAPE;
      } else {
        out.append(json, i, length);
      }
      i += length;
      continue;
    }
    // Any other escape: the backslash and the character after it, valid or not.
    const std::size_t length = std::min<std::size_t>(2, json.size() - i);
    out.append(json, i, length);
    i += length;
  }
  return i;
}

}  // namespace

std::string make_parsable(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  std::size_t i = 0;
  while (i < json.size()) {
    const char c = json[i];
    if (c == '"') {
      i = copy_string(json, i, out);
      continue;
    }
    const std::size_t length = (c == '-' || is_digit(c)) ? number_length(json, i) : 0;
    if (length == 0) {
      out += c;
      ++i;
      continue;
    }
    const std::string_view number = json.substr(i, length);
    if (overflows_double(number)) {
      if (c == '-') out += '-';
      out += LARGEST_DOUBLE;
    } else {
      out += number;
    }
    i += length;
  }
  return out;
}

}  // namespace kotrel
