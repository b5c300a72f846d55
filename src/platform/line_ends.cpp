/*
 * Copies the text into a new string while widening each LF, so input must hold bare LFs: CR LF
 * would become CR CR LF on Windows.
 */
#include "platform/line_ends.hpp"

#include <string_view>

namespace kotrel::platform {

void to_platform_line_ends(std::string& text) {
  constexpr std::string_view separator = LINE_SEPARATOR;
  if constexpr (separator == "\n") return;
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') {
      out += separator;
    } else {
      out += c;
    }
  }
  text = std::move(out);
}

}  // namespace kotrel::platform
