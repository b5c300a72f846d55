// A SubRip file of plain numbered cues, for tests that count what a job sends.
#pragma once

#include <string>

namespace kotrel::test {

// `count` cues whose texts are "Line 1", "Line 2", ...
inline std::string numbered_cues(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i)
    out +=
        std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\nLine " + std::to_string(i) + "\n\n";
  return out;
}

}  // namespace kotrel::test
