// The written subtitle file as bytes: blocks across pieces, one blank line between blocks, one
// final line break, and the platform's line separator throughout. Needs no Unicode data, so it
// runs under Wine too, where every line must end in CR LF.
#include "engine/subtitle/srt_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/line_ends.hpp"

namespace kotrel {
namespace {

TEST(SrtWriterBytes, PlatformLineEndsAcrossPieces) {
  const std::string timing = "00:00:01,000 --> 00:00:02,500";
  SrtWriter writer;
  writer.add({"1", timing, "Hello", BlockShape::cue}, "Xin chào");
  writer.end_piece();
  writer.add({"", timing, "", BlockShape::cue}, "你好");
  writer.add({"", "", "loose", BlockShape::text_only}, "rời");
  std::string out;
  for (const std::string& piece : writer.finish()) out += piece;

  const std::string nl = platform::LINE_SEPARATOR;
  EXPECT_EQ(out, "1" + nl + timing + nl + "Xin chào" + nl + nl + timing + nl + "你好" + nl + nl +
                     "rời" + nl);
  // Every LF is part of a separator: on Windows there is no bare LF.
  std::size_t separators = 0;
  for (std::size_t at = out.find(nl); at != std::string::npos; at = out.find(nl, at + nl.size()))
    ++separators;
  EXPECT_EQ(separators, 8u);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 8);
}

}  // namespace
}  // namespace kotrel
