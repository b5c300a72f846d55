// Test fixtures in other encodings: UTF-8 text converted with ICU into a code page, and short
// subtitle files built from lines of text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kotrel::test {

// `utf8` converted into `encoding` (an ICU converter name). Fails the test on an unmappable
// character.
std::string encode_as(std::string_view utf8, const char* encoding);

// A SubRip file with one cue per line of `lines`, numbered from 1, LF line ends.
std::string srt_of(const std::vector<std::string>& lines);

}  // namespace kotrel::test
