#include "engine/text/number_rules.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "engine/text/unicode_text.hpp"

namespace kotrel {

namespace {

// All words are NFC (precomposed), written as escapes so no editor can decompose them.
const std::array<std::string, 10> DIGIT_WORDS = {
    "kh\u00F4ng",  // không
    "m\u1ED9t",    // một
    "hai",        "ba",
    "b\u1ED1n",   // bốn
    "n\u0103m",   // năm
    "s\u00E1u",   // sáu
    "b\u1EA3y",   // bảy
    "t\u00E1m",   // tám
    "ch\u00EDn",  // chín
};
constexpr std::string_view TEN = "m\u01B0\u1EDDi";        // mười: tens digit 1
constexpr std::string_view TENS = "m\u01B0\u01A1i";       // mươi: after a tens digit 2-9 (or 0)
constexpr std::string_view ONE_AFTER_TENS = "m\u1ED1t";   // mốt
constexpr std::string_view FIVE_AFTER_TENS = "l\u0103m";  // lăm
constexpr std::string_view ZERO_TENS = "l\u1EBB";         // lẻ
constexpr std::string_view HUNDRED = "tr\u0103m";         // trăm
constexpr std::string_view THOUSAND = "ngh\u00ECn";       // nghìn

void check_digit(int d) {
  if (d < 0 || d > 9) {
    throw std::range_error("digit value out of range: " + std::to_string(d));
  }
}

void check_digits(std::initializer_list<int> digits) {
  for (const int d : digits) {
    check_digit(d);
  }
}

// Appends words to `out`, separating them by single blanks (not before the first one).
class Reading {
 public:
  // `first` false: `out` already holds a word, so the next one starts with a blank.
  explicit Reading(std::string& out, bool first = true) : out_(out), first_(first) {}
  void add(std::string_view word) {
    if (!first_) {
      out_.push_back(' ');
    }
    out_.append(word);
    first_ = false;
  }
  // Digits reaching here are already known to be 0-9.
  void digit(int d) { add(DIGIT_WORDS[static_cast<std::size_t>(d)]); }

 private:
  std::string& out_;
  bool first_;
};

// Tens digit a and units digit b, as the two-digit reading; a = 0 gives "không mươi".
void add_tens_and_units(Reading& r, int a, int b) {
  if (a == 1) {
    r.add(TEN);
  } else {
    r.digit(a);
    r.add(TENS);
  }
  if (b == 0) {
    return;
  }
  if (b == 1 && a > 1) {
    r.add(ONE_AFTER_TENS);
  } else if (b == 5) {
    r.add(FIVE_AFTER_TENS);
  } else {
    r.digit(b);
  }
}

// What follows a hundreds word: nothing for 00, "lẻ" and the plain digit word for 0c, and the
// two-digit reading otherwise (the same words once the tens digit is 1-9).
void add_after_hundreds(Reading& r, int b, int c) {
  if (b == 0 && c == 0) {
    return;
  }
  if (b == 0) {
    r.add(ZERO_TENS);
    r.digit(c);
    return;
  }
  add_tens_and_units(r, b, c);
}

// The pieces every reading is made of, built once from the rules above so that a reading is a
// few appends: "a nghìn", "a trăm", the two-digit readings and what follows a hundreds word.
struct ReadingParts {
  ReadingParts() {
    for (int d = 0; d <= 9; ++d) {
      const auto i = static_cast<std::size_t>(d);
      thousands[i] = DIGIT_WORDS[i] + ' ' + std::string(THOUSAND);
      hundreds[i] = DIGIT_WORDS[i] + ' ' + std::string(HUNDRED);
    }
    for (int a = 0; a <= 9; ++a) {
      for (int b = 0; b <= 9; ++b) {
        const auto i = static_cast<std::size_t>(a * 10 + b);
        Reading two_digits(two[i]);
        add_tens_and_units(two_digits, a, b);
        // Starts with its blank when not empty, to follow a hundreds word directly.
        Reading tail(after_hundreds[i], false);
        add_after_hundreds(tail, a, b);
      }
    }
  }
  std::array<std::string, 10> thousands;
  std::array<std::string, 10> hundreds;
  std::array<std::string, 100> two;
  std::array<std::string, 100> after_hundreds;
};

const ReadingParts& reading_parts() {
  static const ReadingParts parts;
  return parts;
}

std::size_t two_digit_index(int a, int b) {
  return static_cast<std::size_t>(a * 10 + b);
}

void append_2_digits(std::string& out, int a, int b) {
  out += reading_parts().two[two_digit_index(a, b)];
}

void append_3_digits(std::string& out, int a, int b, int c) {
  const ReadingParts& parts = reading_parts();
  out += parts.hundreds[static_cast<std::size_t>(a)];
  out += parts.after_hundreds[two_digit_index(b, c)];
}

void append_4_digits(std::string& out, int a, int b, int c, int d) {
  const ReadingParts& parts = reading_parts();
  out += parts.thousands[static_cast<std::size_t>(a)];
  if (b == 0 && c == 0 && d == 0) {
    return;
  }
  out += ' ';
  out += parts.hundreds[static_cast<std::size_t>(b)];
  out += parts.after_hundreds[two_digit_index(c, d)];
}

// Character classes for the scanner, as bits: ASCII from a constant table, the rest of the Basic
// Multilingual Plane from a table filled once from ICU (and the whitespace set), so the hot loop
// makes no library call per character; supplementary characters ask ICU directly.
enum ClassBits : std::uint8_t { DIGIT = 1, SPACE = 2, WORD = 4 };

constexpr std::uint8_t ascii_class(std::size_t c) {
  if (c >= '0' && c <= '9') {
    return DIGIT | WORD;
  }
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
    return WORD;
  }
  if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20)) {
    return SPACE;
  }
  return 0;
}

constexpr std::array<std::uint8_t, 128> make_ascii_classes() {
  std::array<std::uint8_t, 128> classes{};
  for (std::size_t c = 0; c < 128; ++c) {
    classes[c] = ascii_class(c);
  }
  return classes;
}
constexpr std::array<std::uint8_t, 128> ASCII_CLASSES = make_ascii_classes();

// Bytes that need a look, for each stop mask; the rest are plain ASCII copied as they are.
constexpr std::array<bool, 256> make_stops(std::uint8_t mask) {
  std::array<bool, 256> stops{};
  for (std::size_t c = 0; c < 256; ++c) {
    stops[c] = c >= 0x80 || (ascii_class(c) & mask) != 0;
  }
  return stops;
}
constexpr std::array<std::array<bool, 256>, 4> STOPS = {make_stops(0), make_stops(1), make_stops(2),
                                                        make_stops(3)};

class BmpClasses {
 public:
  BmpClasses() {
    for (std::size_t c = 0; c < 0x10000; ++c) {
      std::uint8_t bits = 0;
      if (c < 0x80) {
        bits = ascii_class(c);
      } else {
        const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
        if ((mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0) {
          bits |= WORD;
        }
        if ((mask & U_GC_ND_MASK) != 0) {
          bits |= DIGIT;
        }
        if (is_whitespace(static_cast<char32_t>(c))) {
          bits |= SPACE;
        }
      }
      classes_[c] = bits;
      blocks_[c >> 6] |= bits;
      if ((bits & SPACE) != 0) {
        std::string encoded;
        append_utf8(encoded, static_cast<char32_t>(c));
        space_leads_[static_cast<unsigned char>(encoded[0])] = true;
      }
    }
  }
  std::uint8_t of(char32_t c) const { return classes_[c]; }
  // Union of the classes of the 64 code points of c's block: a small table that stays in the
  // cache and clears most letters without a look at the large one.
  std::uint8_t of_block(char32_t c) const { return blocks_[c >> 6]; }
  // False when no whitespace character starts with this byte.
  bool may_start_space(unsigned char b) const { return space_leads_[b]; }

 private:
  std::array<std::uint8_t, 0x10000> classes_{};
  std::array<std::uint8_t, 0x10000 / 64> blocks_{};
  std::array<bool, 256> space_leads_{};
};

const BmpClasses& bmp_classes() {
  static const BmpClasses classes;
  return classes;
}

std::uint8_t class_of(const BmpClasses& bmp, char32_t c) {
  if (c < 0x10000) {
    return bmp.of(c);
  }
  std::uint8_t bits = 0;
  if (is_word_char(c)) {
    bits |= WORD;
  }
  if (decimal_digit_value(c) >= 0) {
    bits |= DIGIT;
  }
  return bits;  // no supplementary character is whitespace
}

// Decodes the code point at `pos` of the n bytes at `s` and advances past it; an ill-formed
// sequence is U+FFFD, which is in no class. Inline, so the scanner makes no call per character.
// Two- and three-byte characters, nearly all of the non-ASCII text here, are checked with ICU's
// lead and trail tests and then decoded without the general macro's step-by-step bounds checks.
inline char32_t decode(const unsigned char* s, std::size_t n, std::size_t& pos) {
  const unsigned char lead = s[pos];
  UChar32 c = 0;
  if (lead >= 0xE0 && lead < 0xF0 && n - pos >= 3 && U8_IS_VALID_LEAD3_AND_T1(lead, s[pos + 1]) &&
      U8_IS_TRAIL(s[pos + 2])) {
    U8_NEXT_UNSAFE(s, pos, c);
  } else if (U8_IS_LEAD(lead) && lead < 0xE0 && n - pos >= 2 && U8_IS_TRAIL(s[pos + 1])) {
    U8_NEXT_UNSAFE(s, pos, c);
  } else {
    U8_NEXT_OR_FFFD(s, pos, n, c);
  }
  return static_cast<char32_t>(c);
}

// One left-to-right scan that does every enabled pass at once. Each number pass rewrites only
// whole-word runs of its own length, and a reading keeps the non-word neighbours of the run it
// replaces, so the passes cannot see each other's output: deciding every maximal digit run
// against the original text gives the same result as running them one after another. Unchanged
// text is copied in bulk from `copied_` up to the next change.
class Scanner {
 public:
  Scanner(std::string_view text, bool num4, bool num3, bool num2, bool clean)
      : text_(text),
        bytes_(reinterpret_cast<const unsigned char*>(text.data())),
        bmp_(bmp_classes()),
        // Characters that can start a change: digits for the number passes, whitespace for
        // the clean-up. Everything else is copied as it is.
        stop_mask_(
            static_cast<std::uint8_t>(((num4 || num3 || num2) ? DIGIT : 0) | (clean ? SPACE : 0))) {
    wanted_[2] = num2;
    wanted_[3] = num3;
    wanted_[4] = num4;
    out_.reserve(text.size() + text.size() / 2 + 16);
  }

  std::string run() {
    const std::size_t n = text_.size();
    const unsigned char* s = bytes_;
    std::size_t p = 0;
    const std::array<bool, 256>& stops = STOPS[stop_mask_];
    while (p < n) {
      while (!stops[s[p]] && ++p < n) {
      }
      if (p == n) {
        break;
      }
      const unsigned char b0 = s[p];
      if (b0 < 0x80) {
        if (b0 == ' ' && p != 0 && p + 1 < n && !bmp_.may_start_space(s[p + 1])) {
          ++p;  // a single blank between other characters stays as it is
        } else if ((ASCII_CLASSES[b0] & DIGIT) != 0) {
          p = digit_run(p);
        } else {
          p = whitespace_run(p);
        }
        continue;
      }
      // Most non-ASCII characters are letters: skip a run of them after the fewest lookups.
      std::size_t next = p;
      char32_t c = decode(s, n, next);
      while (c < 0x10000 && (bmp_.of_block(c) & stop_mask_) == 0) {
        p = next;
        if (p == n || U8_IS_SINGLE(s[p])) {
          break;
        }
        c = decode(s, n, next);
      }
      if (p == next) {
        continue;  // back to the byte scan
      }
      const std::uint8_t bits = class_of(bmp_, c) & stop_mask_;
      if (bits == 0) {
        p = next;
      } else if ((bits & DIGIT) != 0) {
        p = digit_run(p);
      } else {
        p = whitespace_run(p);
      }
    }
    out_.append(text_, copied_, n - copied_);
    return std::move(out_);
  }

 private:
  bool word_at(std::size_t pos) const {
    if (bytes_[pos] < 0x80) {
      return (ASCII_CLASSES[bytes_[pos]] & WORD) != 0;
    }
    return (class_of(bmp_, decode(bytes_, text_.size(), pos)) & WORD) != 0;
  }

  bool word_before(std::size_t end) const {
    if (bytes_[end - 1] < 0x80) {
      return (ASCII_CLASSES[bytes_[end - 1]] & WORD) != 0;
    }
    return (class_of(bmp_, previous_code_point(text_, end)) & WORD) != 0;
  }

  // The maximal run of digits from `start` (a digit); returns the position after it.
  std::size_t digit_run(std::size_t start) {
    const std::size_t n = text_.size();
    std::array<int, 4> digits{};
    std::size_t count = 0;
    std::size_t p = start;
    while (p < n) {
      int value = -1;
      if (bytes_[p] < 0x80) {
        if (bytes_[p] < '0' || bytes_[p] > '9') {
          break;
        }
        value = bytes_[p] - '0';
        ++p;
      } else {
        std::size_t next = p;
        const char32_t c = decode(bytes_, text_.size(), next);
        if ((class_of(bmp_, c) & DIGIT) == 0) {
          break;
        }
        value = decimal_digit_value(c);
        p = next;
      }
      if (count < digits.size()) {
        digits[count] = value;
      }
      ++count;
    }
    // Runs are maximal, so neither neighbour is a digit; the text's ends count as non-word.
    if (count < 2 || count > 4 || !wanted_[count] || (start > 0 && word_before(start)) ||
        (p < n && word_at(p))) {
      return p;
    }
    out_.append(text_, copied_, start - copied_);
    copied_ = p;
    if (count == 2) {
      append_2_digits(out_, digits[0], digits[1]);
    } else if (count == 3) {
      append_3_digits(out_, digits[0], digits[1], digits[2]);
    } else {
      append_4_digits(out_, digits[0], digits[1], digits[2], digits[3]);
    }
    return p;
  }

  // The maximal run of whitespace from `start`; returns the position after it.
  std::size_t whitespace_run(std::size_t start) {
    const std::size_t n = text_.size();
    std::size_t p = start;
    while (p < n) {
      if (bytes_[p] < 0x80) {
        if ((ASCII_CLASSES[bytes_[p]] & SPACE) == 0) {
          break;
        }
        ++p;
        continue;
      }
      std::size_t next = p;
      if ((class_of(bmp_, decode(bytes_, text_.size(), next)) & SPACE) == 0) {
        break;
      }
      p = next;
    }
    // Runs are maximal, so a run at the very start or end of the text is the leading or
    // trailing whitespace, which goes; any other run becomes one blank.
    const bool inner = start != 0 && p != n;
    if (inner && p - start == 1 && bytes_[start] == ' ') {
      return p;  // already a single blank: keep copying in bulk
    }
    out_.append(text_, copied_, start - copied_);
    copied_ = p;
    if (inner) {
      out_.push_back(' ');
    }
    return p;
  }

  std::string_view text_;
  const unsigned char* bytes_;
  const BmpClasses& bmp_;
  std::uint8_t stop_mask_;
  std::array<bool, 5> wanted_{};
  std::string out_;
  std::size_t copied_ = 0;
};

}  // namespace

const std::string& digit_to_word(int d) {
  check_digit(d);
  return DIGIT_WORDS[static_cast<std::size_t>(d)];
}

std::string convert_2_digits(int a, int b) {
  check_digits({a, b});
  std::string out;
  append_2_digits(out, a, b);
  return out;
}

std::string convert_3_digits(int a, int b, int c) {
  check_digits({a, b, c});
  std::string out;
  append_3_digits(out, a, b, c);
  return out;
}

std::string convert_4_digits(int a, int b, int c, int d) {
  check_digits({a, b, c, d});
  std::string out;
  append_4_digits(out, a, b, c, d);
  return out;
}

std::string apply_rules(std::string_view text, const TextRules& rules) {
  if (!rules.any()) {
    return std::string(text);
  }
  return Scanner(text, rules.num4, rules.num3, rules.num2, rules.clean).run();
}

}  // namespace kotrel
