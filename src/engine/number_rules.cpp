#include "engine/number_rules.hpp"

#include <unicode/uchar.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "engine/unicode_text.hpp"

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
  explicit Reading(std::string& out) : out_(out) {}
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
  bool first_ = true;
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

void append_2_digits(std::string& out, int a, int b) {
  Reading r(out);
  add_tens_and_units(r, a, b);
}

void append_3_digits(std::string& out, int a, int b, int c) {
  Reading r(out);
  r.digit(a);
  r.add(HUNDRED);
  add_after_hundreds(r, b, c);
}

void append_4_digits(std::string& out, int a, int b, int c, int d) {
  Reading r(out);
  r.digit(a);
  r.add(THOUSAND);
  if (b == 0 && c == 0 && d == 0) {
    return;
  }
  r.digit(b);
  r.add(HUNDRED);
  add_after_hundreds(r, c, d);
}

// ASCII character classes for the scanner; everything else is looked up through ICU.
enum AsciiClass : std::uint8_t { OTHER, WORD, DIGIT, SPACE };

constexpr std::array<AsciiClass, 128> make_ascii_classes() {
  std::array<AsciiClass, 128> classes{};
  for (int c = 0; c < 128; ++c) {
    if (c >= '0' && c <= '9') {
      classes[c] = DIGIT;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      classes[c] = WORD;
    } else if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20)) {
      classes[c] = SPACE;
    } else {
      classes[c] = OTHER;
    }
  }
  return classes;
}
constexpr std::array<AsciiClass, 128> ASCII_CLASSES = make_ascii_classes();

bool is_word_category(std::int8_t category) {
  return (U_MASK(category) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// One left-to-right scan that does every enabled pass at once. Each number pass rewrites only
// whole-word runs of its own length, and a reading keeps the non-word neighbours of the run it
// replaces, so the passes cannot see each other's output: deciding every maximal digit run
// against the original text gives the same result as running them one after another. Unchanged
// text is copied in bulk from `copied` up to the next change.
class Scanner {
 public:
  Scanner(std::string_view text, bool num4, bool num3, bool num2, bool clean)
      : text_(text), clean_(clean), numbers_(num4 || num3 || num2) {
    wanted_[2] = num2;
    wanted_[3] = num3;
    wanted_[4] = num4;
    out_.reserve(text.size() + text.size() / 8 + 16);
  }

  std::string run() {
    const std::size_t n = text_.size();
    while (pos_ < n) {
      const auto byte = static_cast<unsigned char>(text_[pos_]);
      if (byte < 0x80) {
        switch (ASCII_CLASSES[byte]) {
          case OTHER:
            prev_word_ = false;
            ++pos_;
            break;
          case WORD:
            prev_word_ = true;
            ++pos_;
            break;
          case DIGIT:
            if (numbers_) {
              digit_run();
            } else {
              ++pos_;
            }
            break;
          case SPACE:
            if (clean_) {
              whitespace_run();
            } else {
              prev_word_ = false;
              ++pos_;
            }
            break;
        }
        continue;
      }
      std::size_t next = pos_;
      const char32_t c = next_code_point(text_, next);
      if (clean_ && is_whitespace(c)) {
        whitespace_run();
        continue;
      }
      if (numbers_) {
        const auto category = static_cast<std::int8_t>(u_charType(static_cast<UChar32>(c)));
        if (category == U_DECIMAL_DIGIT_NUMBER) {
          digit_run();
          continue;
        }
        prev_word_ = is_word_category(category);
      }
      pos_ = next;
    }
    out_.append(text_, copied_, n - copied_);
    return std::move(out_);
  }

 private:
  // Digit value of the character at pos_, advancing past it, or -1 (pos_ unchanged).
  int take_digit() {
    const auto byte = static_cast<unsigned char>(text_[pos_]);
    if (byte < 0x80) {
      if (byte >= '0' && byte <= '9') {
        ++pos_;
        return byte - '0';
      }
      return -1;
    }
    std::size_t next = pos_;
    const int value = decimal_digit_value(next_code_point(text_, next));
    if (value >= 0) {
      pos_ = next;
    }
    return value;
  }

  bool word_char_at(std::size_t at) const {
    const auto byte = static_cast<unsigned char>(text_[at]);
    if (byte < 0x80) {
      return ASCII_CLASSES[byte] == WORD || ASCII_CLASSES[byte] == DIGIT;
    }
    return is_word_char(next_code_point(text_, at));
  }

  void digit_run() {
    const std::size_t start = pos_;
    std::array<int, 4> digits{};
    std::size_t count = 0;
    for (int value; pos_ < text_.size() && (value = take_digit()) >= 0; ++count) {
      if (count < digits.size()) {
        digits[count] = value;
      }
    }
    const bool whole_word = !prev_word_ && (pos_ == text_.size() || !word_char_at(pos_));
    prev_word_ = true;
    if (!whole_word || count < 2 || count > 4 || !wanted_[count]) {
      return;
    }
    out_.append(text_, copied_, start - copied_);
    copied_ = pos_;
    if (count == 2) {
      append_2_digits(out_, digits[0], digits[1]);
    } else if (count == 3) {
      append_3_digits(out_, digits[0], digits[1], digits[2]);
    } else {
      append_4_digits(out_, digits[0], digits[1], digits[2], digits[3]);
    }
  }

  void whitespace_run() {
    const std::size_t start = pos_;
    const std::size_t n = text_.size();
    while (pos_ < n) {
      const auto byte = static_cast<unsigned char>(text_[pos_]);
      if (byte < 0x80) {
        if (ASCII_CLASSES[byte] != SPACE) {
          break;
        }
        ++pos_;
        continue;
      }
      std::size_t next = pos_;
      if (!is_whitespace(next_code_point(text_, next))) {
        break;
      }
      pos_ = next;
    }
    prev_word_ = false;
    // Runs are maximal, so a run at the very start or end of the text is the leading or
    // trailing whitespace, which goes; any other run becomes one blank.
    const bool inner = start != 0 && pos_ != n;
    if (inner && pos_ - start == 1 && text_[start] == ' ') {
      return;  // already a single blank: keep copying in bulk
    }
    out_.append(text_, copied_, start - copied_);
    copied_ = pos_;
    if (inner) {
      out_.push_back(' ');
    }
  }

  std::string_view text_;
  bool clean_;
  bool numbers_;
  std::array<bool, 5> wanted_{};
  std::string out_;
  std::size_t pos_ = 0;
  std::size_t copied_ = 0;
  bool prev_word_ = false;  // the start of the text counts as a non-word character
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

std::string apply_rules(std::string_view text, bool opt_num4, bool opt_num3, bool opt_num2,
                        bool opt_clean) {
  if (!opt_num4 && !opt_num3 && !opt_num2 && !opt_clean) {
    return std::string(text);
  }
  return Scanner(text, opt_num4, opt_num3, opt_num2, opt_clean).run();
}

}  // namespace kotrel
