// What the program wrote, with LF line ends, so one expected text serves every system: on Windows
// written files end their lines in CR LF, and a bare LF among them is a fault.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/line_ends.hpp"

namespace kotrel::test {

inline std::string as_lf(const std::string& written) {
  const std::string separator = platform::LINE_SEPARATOR;
  if (separator == "\n") return written;
  std::string text;
  text.reserve(written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written.compare(i, separator.size(), separator) == 0) {
      text += '\n';
      i += separator.size() - 1;
    } else {
      if (written[i] == '\n') ADD_FAILURE() << "a bare LF at byte " << i << " of the written text";
      text += written[i];
    }
  }
  return text;
}

}  // namespace kotrel::test
