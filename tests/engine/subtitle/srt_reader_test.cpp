// The subtitle model as the reader builds it and the writer writes it back: which lines of each
// block become its number, timing and text, the blocks it mends, the files it refuses, and that
// writing the untranslated model gives the file back in its normalized form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/subtitle/srt_reader.hpp"
#include "engine/subtitle/srt_writer.hpp"
#include "support/written_text.hpp"

namespace kotrel {
namespace {

struct Expected {
  std::string number, timing, body;
  BlockShape shape;
};

void expect_blocks(const SubtitleDocument& doc, const std::vector<Expected>& expected) {
  ASSERT_EQ(doc.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const CueView cue = doc.cue(i);
    EXPECT_EQ(cue.number, expected[i].number);
    EXPECT_EQ(cue.timing, expected[i].timing);
    EXPECT_EQ(cue.body, expected[i].body);
    EXPECT_EQ(cue.shape, expected[i].shape);
  }
}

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
  expect_blocks(doc, expected);
  EXPECT_EQ(cue_text(doc.cue(0)), "A B");
  EXPECT_EQ(cue_text(doc.cue(4)), "\n  x  ");  // a one-line block is sent as it was cut
}

TEST(SrtReader, InvalidUtf8NamesTheFileAndTheOffset) {
  try {
    parse_srt("1\nok\xC3(", "movie.srt", "utf-8");
    FAIL() << "no error";
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(), "'movie.srt' is not valid UTF-8 text (invalid byte at offset 4)");
  }
}

TEST(SrtReader, TimingLinesAreRecognisedTolerantly) {
  for (const char* line :
       {"00:00:01,000 --> 00:00:02,000", "00:00:01.000 --> 00:00:02.000", "01:02,500 --> 01:03,000",
        "  00:00:01,000  -->  00:00:02,000  ", "0:0:1,5-->0:0:2,25", "00:00:01 --> 00:00:02",
        "00:00:01,000 --> 00:00:02,000 X1:100 X2:600 Y1:50 Y2:80",
        "\xEF\xBB\xBF"
        "00:00:01,000 --> 00:00:02,000",
        "00:07:39,386 - > 00:07:41,845", "00: 00: 49,412 -> 00: 00: 52,404",
        "00:00:01,000->00:00:02,000", "00:00:01,000 -- > 00:00:02,000", "9:00 --> 17:00"})
    EXPECT_TRUE(is_timing_line(line)) << line;
  for (const char* line :
       {"1", "", "Hello --> there", "00:00:01,000 > 00:00:02,000", "00:00:01,000 -->",
        "00:00:01,000 --- > 00:00:02,000", "00 :00:01,000 --> 00:00:02,000",
        "00:00:01,000 --> 00:00:02,000x", "12 --> 13", "00:00:01,0000 --> 00:00:02,000",
        "He said 00:00:01,000 --> 00:00:02,000"})
    EXPECT_FALSE(is_timing_line(line)) << line;
  EXPECT_TRUE(is_cue_number_line(" 12 "));
  EXPECT_TRUE(
      is_cue_number_line("\xEF\xBB\xBF"
                         "1"));
  EXPECT_FALSE(is_cue_number_line("1a"));
  EXPECT_FALSE(is_cue_number_line(""));
}

struct RepairCase {
  const char* name;
  friend void PrintTo(const RepairCase& c, std::ostream* out) { *out << c.name; }
  std::string input;
  std::vector<Expected> blocks;
};

class StructureRepairs : public ::testing::TestWithParam<RepairCase> {};

const std::string T1 = "00:00:01,000 --> 00:00:02,000";
const std::string T2 = "00:00:03,000 --> 00:00:04,000";

TEST_P(StructureRepairs, GiveTheseBlocks) {
  const SubtitleDocument doc = parse_srt(GetParam().input, "in.srt");
  const auto& expected = GetParam().blocks;
  expect_blocks(doc, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StructureRepairs,
    ::testing::Values(
        RepairCase{"MissingBlankLine",
                   "1\n" + T1 + "\nA\nB\n2\n" + T2 + "\nC",
                   {{"1", T1, "A\nB", BlockShape::cue}, {"2", T2, "C", BlockShape::cue}}},
        RepairCase{"CueWithoutNumber",
                   T1 + "\nA\nB\n\n2\n" + T2 + "\nC",
                   {{"", T1, "A\nB", BlockShape::cue}, {"2", T2, "C", BlockShape::cue}}},
        RepairCase{"NoNumberAndNoBlankLine",
                   "1\n" + T1 + "\nA\n" + T2 + "\nB",
                   {{"1", T1, "A", BlockShape::cue}, {"", T2, "B", BlockShape::cue}}},
        RepairCase{"LoneTimingLine",
                   T1 + "\n\n2\n" + T2 + "\nB",
                   {{"", T1, "", BlockShape::cue}, {"2", T2, "B", BlockShape::cue}}},
        RepairCase{"StrayLineBeforeACue",
                   "1\n" + T1 + "\nA\n\nnote\n2\n" + T2 + "\nB",
                   {{"1", T1, "A", BlockShape::cue},
                    {"", "", "note", BlockShape::text_only},
                    {"2", T2, "B", BlockShape::cue}}},
        // A number alone in the text is text; only a number with a timing line after it cuts.
        RepairCase{"NumberInTextStays",
                   "1\n" + T1 + "\nCount:\n3\n\n2\n" + T2 + "\nB",
                   {{"1", T1, "Count:\n3", BlockShape::cue}, {"2", T2, "B", BlockShape::cue}}},
        // A time range in a cue's text is text: only a complete timing line cuts a block.
        RepairCase{"TimeRangeInTextStays",
                   "1\n" + T1 + "\nOpen daily\n9:00 --> 17:00\n\n2\n" + T2 + "\nB",
                   {{"1", T1, "Open daily\n9:00 --> 17:00", BlockShape::cue},
                    {"2", T2, "B", BlockShape::cue}}},
        // Without hours but with milliseconds, a timing line still begins a cue of its own.
        RepairCase{"NumberlessCuesWithoutHours",
                   "00:01,000 --> 00:02,000\nA\n\n00:03,000 --> 00:04,000\nB",
                   {{"", "00:01,000 --> 00:02,000", "A", BlockShape::cue},
                    {"", "00:03,000 --> 00:04,000", "B", BlockShape::cue}}},
        RepairCase{"TimeRangeAfterABlankLineIsText",
                   "1\n" + T1 + "\nOpen daily\n\n9:00 -> 17:00\nMon-Fri",
                   {{"1", T1, "Open daily", BlockShape::cue},
                    {"", "", "9:00 -> 17:00\nMon-Fri", BlockShape::irregular}}},
        RepairCase{"SpacedArrowsSplitMergedCues",
                   "1\n00:07:39,386 - > 00:07:41,845\nA\n2\n00:07:42,000 - > 00:07:43,000\nB\n"
                   "00:07:44,000 -> 00:07:45,000\nC",
                   {{"1", "00:07:39,386 --> 00:07:41,845", "A", BlockShape::cue},
                    {"2", "00:07:42,000 --> 00:07:43,000", "B", BlockShape::cue},
                    {"", "00:07:44,000 --> 00:07:45,000", "C", BlockShape::cue}}},
        // Mended into the form players read; short forms get their hours and milliseconds.
        RepairCase{"WebTranslatorTimingsMended",
                   "\xEF\xBB\xBF"
                   "1\n00: 00: 49,412 -> 00: 00: 52,404 X1:1\nA\n\n2\n"
                   "01:02.5- >1:03\nB",
                   {{"\xEF\xBB\xBF"
                     "1",
                     "00:00:49,412 --> 00:00:52,404 X1:1", "A", BlockShape::cue},
                    {"2", "00:01:02,005 --> 00:01:03,000", "B", BlockShape::cue}}},
        // A block without a timing line is text, but for a bare cue number at its head.
        RepairCase{"BlockWithoutTimingIsText",
                   "1\n" + T1 + "\nA\n\nfirst\nsecond\nthird\n\n 47 \nx\ny",
                   {{"1", T1, "A", BlockShape::cue},
                    {"", "", "first\nsecond\nthird", BlockShape::irregular},
                    {"47 ", "", "x\ny", BlockShape::irregular}}}),
    [](const auto& info) { return std::string(info.param.name); });

std::string utf16le_without_mark(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

TEST(SrtReader, FilesWithoutTimingLinesAreRefusedAndSaySoNamingThemOnce) {
  const struct {
    std::string bytes;
    std::string says;
  } cases[] = {
      {"Hello\nworld\n\nAgain", "is not a SubRip file: no timing lines"},
      {"1\nnot a time\ntext", "is not a SubRip file: no timing lines"},
      {"Open\n\n9:00 --> 17:00", "is not a SubRip file: no timing lines"},
      {"{100}{250}Hello|World\n{300}{400}Bye\n", "it holds MicroDVD subtitles"},
      {"[Script Info]\nTitle: x\n", "SubStation Alpha"},
      {"WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n", "is a WebVTT file, not a SubRip file"},
      // ASCII in UTF-16 without a mark is valid UTF-8, full of NULs.
      {utf16le_without_mark("1\n" + T1 + "\nHello\n"),
       "it looks like UTF-16LE text without a byte-order mark"},
  };
  for (const auto& c : cases) {
    try {
      parse_srt(c.bytes, "ep1.srt");
      ADD_FAILURE() << "parsed: " << c.bytes;
    } catch (const Failure& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("'ep1.srt' ", 0), 0u) << message;
      EXPECT_EQ(message.find("ep1.srt", 2), std::string::npos) << message;
      EXPECT_THAT(message, ::testing::HasSubstr(c.says));
    }
  }
  // No content is no claim to be anything else: one empty block, as ever.
  EXPECT_EQ(parse_srt(" \r\n\t\n", "ep1.srt").size(), 1u);
}

TEST(SrtReader, WellFormedFilesStayByteForByteAndSpacedArrowFilesAreSubRip) {
  // Written back untranslated, a well-formed file is its normalized self.
  const std::string good =
      "1\n" + T1 + "\nOpen daily\n9:00 --> 17:00\n\n2\n" + "00:00:03.000-->00:00:04.000\nB";
  const SubtitleDocument doc = parse_srt(good, "in.srt");
  SrtWriter writer;
  for (std::size_t i = 0; i < doc.size(); ++i) writer.add(doc.cue(i), doc.cue(i).body);
  std::string out;
  for (const auto& piece : writer.finish()) out += piece;
  EXPECT_EQ(test::as_lf(out), good + "\n");
  // A file whose every timing line is bent is still SubRip, each timing line mended.
  const SubtitleDocument spaced = parse_srt(
      "1\n00:07:39,386 - > 00:07:41,845\nA\n\n2\n00:07:42,000 - > 00:07:43,000\nB", "old.srt");
  ASSERT_EQ(spaced.size(), 2u);
  EXPECT_EQ(spaced.cue(1).timing, "00:07:42,000 --> 00:07:43,000");
}

TEST(SrtWriter, WritesHeaderLinesOnlyForBlocksWithTiming) {
  const SubtitleDocument doc =
      parse_srt("1\n" + T1 + "\nA\n\nloose\n\n2\n" + T2 + "\n\n" + T1 + "\nB\n\nx\ny\nz", "in.srt");
  SrtWriter writer;
  writer.add(doc.cue(0), "a");
  writer.end_piece();
  writer.add(doc.cue(1), "b");
  writer.add(doc.cue(2), "");
  writer.add(doc.cue(3), "c");
  writer.add(doc.cue(4), "Z");
  std::string out;
  for (const auto& piece : writer.finish()) out += piece;
  EXPECT_EQ(test::as_lf(out), "1\n" + T1 + "\na\n\nb\n\n2\n" + T2 + "\n\n\n" + T1 + "\nc\n\nZ\n");
}

}  // namespace
}  // namespace kotrel
