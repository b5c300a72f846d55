// The subtitle model as the reader builds it and the writer writes it back: which lines of each
// block become its number, timing and text, and that writing the untranslated model gives the file
// back in its normalized form.
#include <gtest/gtest.h>

#include "engine/srt_reader.hpp"
#include "engine/srt_writer.hpp"

namespace kotrel {
namespace {

struct Expected {
  std::string number, timing, body;
  BlockShape shape;
};

TEST(SrtReader, SplitsBlocksIntoNumberTimingAndText) {
  const std::string T = "00:00:01,000 --> 00:00:02,000";
  const SubtitleDocument doc = parse_srt(
      "\xEF\xBB\xBF"
      "1\r\n" +
          T + "\r\nA\r\nB\r\n\r\n2\n" + T + "\n\n\n\nlonely\n\n\n  x  \n\n3\n" + T,
      "in.srt");
  const std::vector<Expected> expected = {
      {"\xEF\xBB\xBF"
       "1",
       T, "A\nB", BlockShape::cue},  // the byte-order mark stays on the number
      {"2", T, "", BlockShape::cue},
      {"", "", "", BlockShape::text_only},  // four LFs leave an empty block
      {"", "", "lonely", BlockShape::text_only},
      {"", "", "\n  x  ", BlockShape::text_only},  // three LFs leave one; one line stays untrimmed
      {"3", T, "", BlockShape::cue},
  };
  ASSERT_EQ(doc.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const CueView cue = doc.cue(i);
    EXPECT_EQ(cue.number, expected[i].number);
    EXPECT_EQ(cue.timing, expected[i].timing);
    EXPECT_EQ(cue.body, expected[i].body);
    EXPECT_EQ(cue.shape, expected[i].shape);
  }
  EXPECT_EQ(cue_text(doc.cue(0)), "A B");
  EXPECT_EQ(cue_text(doc.cue(4)), "\n  x  ");  // a one-line block is sent as it was cut
}

TEST(SrtReader, InvalidUtf8NamesTheFileAndTheOffset) {
  try {
    parse_srt("1\nok\xC3(", "movie.srt");
    FAIL() << "no error";
  } catch (const SubtitleReadError& e) {
    EXPECT_STREQ(e.what(), "'movie.srt' is not valid UTF-8 text (invalid byte at offset 4)");
  }
}

TEST(SrtWriter, WritesHeaderLinesOnlyForBlocksWithTiming) {
  const SubtitleDocument doc = parse_srt("1\nT\nA\n\nloose\n\n2\nT", "in.srt");
  SrtWriter writer;
  writer.add(doc.cue(0), "a");
  writer.end_piece();
  writer.add(doc.cue(1), "b");
  writer.add(doc.cue(2), "");
  std::string out;
  for (const auto& piece : writer.finish()) out += piece;
  EXPECT_EQ(out, "1\nT\na\n\nb\n\n2\nT\n\n");
}

}  // namespace
}  // namespace kotrel
