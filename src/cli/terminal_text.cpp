#include "cli/terminal_text.hpp"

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

// Escapes `text`; a 0xC2 at its very end is left to the caller through `pending_c2`.
std::string escape(std::string_view text, bool& pending_c2) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (pending_c2) {
      pending_c2 = false;
      if (c >= 0x80 && c <= 0x9F) {
        append_hex(out, "\\u00", c);
        continue;
      }
      out += '\xC2';
    }
    if (c == 0xC2) {
      pending_c2 = true;
    } else if (is_shown_control(c)) {
      append_hex(out, "\\x", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string escape_controls(std::string_view text) {
  bool pending_c2 = false;
  std::string out = escape(text, pending_c2);
  if (pending_c2) out += '\xC2';
  return out;
}

std::string printable_path(std::string_view path) {
  if (path.find('\n') == std::string_view::npos && escape_controls(path) == path)
    return std::string(path);
  std::string out = "\"";
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (is_shown_control(c)) {
          append_hex(out, "\\x", c);
        } else if (c == 0xC2 && i + 1 < path.size() &&
                   static_cast<unsigned char>(path[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(path[i + 1]) <= 0x9F) {
          append_hex(out, "\\u00", static_cast<unsigned char>(path[++i]));
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

ControlEscapingBuffer::~ControlEscapingBuffer() {
  sync();
}

bool ControlEscapingBuffer::put(std::string_view text) {
  const std::string escaped = escape(text, pending_c2_);
  return target_->sputn(escaped.data(), static_cast<std::streamsize>(escaped.size())) ==
         static_cast<std::streamsize>(escaped.size());
}

ControlEscapingBuffer::int_type ControlEscapingBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return put(std::string_view(&ch, 1)) ? c : traits_type::eof();
}

std::streamsize ControlEscapingBuffer::xsputn(const char* s, std::streamsize n) {
  return put(std::string_view(s, static_cast<std::size_t>(n))) ? n : 0;
}

int ControlEscapingBuffer::sync() {
  if (pending_c2_) {
    pending_c2_ = false;
    if (target_->sputc('\xC2') == traits_type::eof()) return -1;
  }
  return target_->pubsync();
}

}  // namespace kotrel::cli
