/*
 * Makes text fit to show on a terminal: control bytes become visible escapes, paths are quoted
 * when needed and long names are cut by column width. escape() does the byte work and carries its
 * state from call to call, so a UTF-8 character split between two writes is still judged as a
 * whole. escape_controls() starts with a fresh state for a complete text, while
 * ControlEscapingBuffer keeps one state across its writes.
 */
#include "cli/terminal_text.hpp"

#include <unicode/uchar.h>

#include "engine/text/unicode_text.hpp"

namespace kotrel::cli {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

bool is_shown_control(unsigned char c) {
  return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F;
}

void append_hex(std::string& out, const char* prefix, unsigned char c) {
  out += prefix;
  out += HEX[c >> 4];
  out += HEX[c & 0xF];
}

// How many continuation bytes a UTF-8 lead byte announces (0 for anything that is not one).
int continuations_after(unsigned char lead) {
  // 0xC2 is missing here because escape() holds it back until the next byte is known.
  if (lead >= 0xC3 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

}  // namespace

// Escapes `text`, continuing from `state`; a 0xC2 at its very end is left to the caller there.
// A byte 0x80-0x9F that continues no UTF-8 sequence is a C1 control to an 8-bit terminal
// (0x9B starts a control sequence), so it is escaped too.
std::string escape(std::string_view text, EscapeState& state) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (state.pending_c2) {
      state.pending_c2 = false;
      if (c >= 0x80 && c <= 0x9F) {
        append_hex(out, "\\u00", c);
        continue;
      }
      out += '\xC2';
      if (c >= 0xA0 && c <= 0xBF) {
        out += static_cast<char>(c);
        continue;
      }
    }
    // In E2 80 9C the last two bytes lie in the C1 range but pass, since E2 announced two
    // continuations. A byte that breaks the sequence resets the count, so a later stray 9C is
    // escaped.
    const bool continues = state.continuations > 0 && c >= 0x80 && c <= 0xBF;
    state.continuations = continues ? state.continuations - 1 : 0;
    if (continues) {
      out += static_cast<char>(c);
    } else if (c == 0xC2) {
      state.pending_c2 = true;
    } else if (is_shown_control(c) || (c >= 0x80 && c <= 0x9F)) {
      append_hex(out, "\\x", c);
    } else {
      state.continuations = continuations_after(c);
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {}  // namespace

std::string escape_controls(std::string_view text) {
  EscapeState state;
  std::string out = escape(text, state);
  if (state.pending_c2) out += '\xC2';
  return out;
}

std::string printable_path(std::string_view path) {
  // The newline needs its own test because escape_controls() lets it through.
  if (path.find('\n') == std::string_view::npos && escape_controls(path) == path)
    return std::string(path);
  std::string quoted;
  for (const char c : path) {
    switch (c) {
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '"':
        quoted += "\\\"";
        break;
      // Doubled before escape_controls() runs, so a backslash of the path stays distinct from the
      // ones that escaping adds.
      case '\\':
        quoted += "\\\\";
        break;
      default:
        quoted += c;
    }
  }
  return "\"" + escape_controls(quoted) + "\"";
}

// Releases a held 0xC2 and flushes, so the target buffer must still exist at this point.
ControlEscapingBuffer::~ControlEscapingBuffer() {
  sync();
}

bool ControlEscapingBuffer::put(std::string_view text) {
  const std::string escaped = escape(text, state_);
  // Compares escaped lengths, since escaping can lengthen the text, or leave nothing to write yet
  // when it is a lone 0xC2.
  return target_->sputn(escaped.data(), static_cast<std::streamsize>(escaped.size())) ==
         static_cast<std::streamsize>(escaped.size());
}

ControlEscapingBuffer::int_type ControlEscapingBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return put(std::string_view(&ch, 1)) ? c : traits_type::eof();
}

std::streamsize ControlEscapingBuffer::xsputn(const char* s, std::streamsize n) {
  // Reports the caller's own byte count, not the escaped one, as the stream expects.
  return put(std::string_view(s, static_cast<std::size_t>(n))) ? n : 0;
}

int ControlEscapingBuffer::sync() {
  // A flush cannot wait for the next byte. If 9B follows later, it is escaped by itself as \x9B.
  if (state_.pending_c2) {
    state_.pending_c2 = false;
    if (target_->sputc('\xC2') == traits_type::eof()) return -1;
  }
  return target_->pubsync();
}

std::string fit_to_columns(std::string_view text, std::size_t columns) {
  auto width_of = [](char32_t c) -> std::size_t {
    const auto east_asian = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return east_asian == U_EA_WIDE || east_asian == U_EA_FULLWIDTH ? 2 : 1;
  };
  constexpr std::string_view ELLIPSIS = "…";
  std::size_t used = 0;
  std::size_t fits = 0;  // bytes of the longest start that leaves a column for the ellipsis
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t width = width_of(next_code_point(text, pos));
    if (used + width > columns) return std::string(text.substr(0, fits)) + std::string(ELLIPSIS);
    used += width;
    // With 5 columns, "abcdef" reaches 4 columns at "d", the last start recorded, and "f"
    // overflows, giving "abcd…". "abcde" fills the 5 exactly and is returned whole.
    if (used < columns) fits = pos;
  }
  return std::string(text);
}

}  // namespace kotrel::cli
