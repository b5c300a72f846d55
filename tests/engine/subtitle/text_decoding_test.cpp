// Reading input bytes as text: UTF-8 untouched, UTF-16/32 by byte-order mark, legacy code pages
// by detection (fixtures converted with ICU from short texts in each language), a named
// encoding, and the refusals that say what a file is and what to do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/subtitle/text_decoding.hpp"
#include "support/encoded_text.hpp"

namespace kotrel {
namespace {

using test::encode_as;
using test::srt_of;
using ::testing::HasSubstr;

const std::vector<std::string> RUSSIAN = {"Привет, как дела?", "Сегодня прекрасная погода.",
                                          "Я не знаю, что сказать.", "Спасибо большое за помощь."};
const std::vector<std::string> CZECH = {"Ahoj, jak se máš?", "Dnes je krásné počasí, pojďme ven.",
                                        "Nevím, co říct, příteli.", "Děkuji, žena je šťastná."};
const std::vector<std::string> FRENCH = {"Bonjour, comment ça va ?", "Il fait très beau, allons-y.",
                                         "Je ne sais pas quoi dire… à bientôt.",
                                         "Merci beaucoup, c’était génial."};
const std::vector<std::string> ENGLISH_FEW = {"Hello there.", "I don’t know what you mean.",
                                              "Where is the car?", "We need to go now."};
const std::vector<std::string> HEBREW = {"שלום, מה שלומך?", "מזג האוויר יפה היום, בוא נטייל.",
                                         "אני לא יודע מה להגיד.", "תודה רבה על העזרה."};
const std::vector<std::string> HEBREW_QUOTES = {"“שלום”, הוא אמר…", "מזג האוויר יפה היום.",
                                                "אני לא יודע מה להגיד.", "תודה רבה על העזרה."};
const std::vector<std::string> ARABIC = {"مرحبا، كيف حالك اليوم يا صديقي؟",
                                         "الطقس جميل اليوم، هيا نتمشى في الحديقة.",
                                         "لا أعرف ماذا أقول لك الآن.",
                                         "شكرا جزيلا على مساعدتك الكريمة.",
                                         "هل تريد أن تشرب القهوة معي في المساء؟",
                                         "سوف نذهب إلى المدينة غدا صباحا.",
                                         "كان الفيلم رائعا جدا والممثلون ممتازون.",
                                         "أين كنت طوال هذا الوقت؟"};
const std::vector<std::string> CHINESE = {"你好，我是中国人。", "今天天气很好，我们去散步吧。",
                                          "你最近身体怎么样？", "非常感谢你的帮助。"};
const std::vector<std::string> CHINESE_TRADITIONAL = {"你好，我是中國人。",
                                                      "今天天氣很好，我們去散步吧。",
                                                      "你最近身體怎麼樣？", "非常感謝你的幫助。"};
const std::vector<std::string> GERMAN = {"Wir müssen jetzt gehen, die Straße ist lang.",
                                         "Ärger über die Größe, schön und süß."};
const std::vector<std::string> FRENCH_DOS = {"Il était une fois, à la fenêtre, un garçon.",
                                             "Nous étions déjà là, près de l'hôtel."};
const std::vector<std::string> SPANISH = {"¿Qué tal? ¡Muy bien!", "El niño comió piñas en Málaga.",
                                          "Señor, ¿dónde está el baño?"};
const std::vector<std::string> JAPANESE = {"こんにちは、元気ですか。", "今日はいい天気ですね。"};
const std::vector<std::string> KOREAN = {"안녕하세요, 잘 지내세요?", "오늘 날씨가 좋네요."};
const std::vector<std::string> VIETNAMESE = {"Xin chào, tôi là người Việt Nam.",
                                             "Hôm nay trời đẹp quá, chúng ta đi dạo nhé.",
                                             "Anh có khỏe không?", "Cảm ơn bạn rất nhiều."};

// Nine kilobytes of English cues before the Russian ones: the detector only looks at its first
// 8 KB, and English there would make it read the Cyrillic as Latin-1.
std::string late_russian() {
  std::vector<std::string> lines(300, "Some English line before the others.");
  lines.insert(lines.end(), RUSSIAN.begin(), RUSSIAN.end());
  return srt_of(lines);
}

struct LegacyCase {
  const char* name;
  friend void PrintTo(const LegacyCase& c, std::ostream* out) { *out << c.name; }
  std::string utf8;
  const char* encode_with;  // ICU converter that makes the fixture
  std::string detected;     // the encoding the reader names
};

class LegacyCodePages : public ::testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyCodePages, AreDetectedAndDecodedExactly) {
  const LegacyCase& c = GetParam();
  const DecodedText decoded = decode_text(encode_as(c.utf8, c.encode_with), "auto", "in.srt");
  EXPECT_EQ(decoded.encoding.name, c.detected);
  EXPECT_EQ(decoded.encoding.source, EncodingSource::detected);
  EXPECT_EQ(decoded.text, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyCodePages,
    ::testing::Values(
        LegacyCase{"RussianWindows1251", srt_of(RUSSIAN), "windows-1251", "windows-1251"},
        LegacyCase{"RussianKoi8r", srt_of(RUSSIAN), "KOI8-R", "KOI8-R"},
        LegacyCase{"RussianAfterLotsOfEnglish", late_russian(), "windows-1251", "windows-1251"},
        LegacyCase{"CzechWindows1250", srt_of(CZECH), "windows-1250", "windows-1250"},
        LegacyCase{"CzechIso8859_2", srt_of(CZECH), "ISO-8859-2", "ISO-8859-2"},
        // ISO-8859-1 is read as its superset windows-1252, as browsers do.
        LegacyCase{"FrenchWindows1252", srt_of(FRENCH), "windows-1252", "windows-1252"},
        // Inverted marks and accents stand where the language puts them: trusted.
        LegacyCase{"SpanishWindows1252", srt_of(SPANISH), "windows-1252", "windows-1252"},
        LegacyCase{"EnglishWithThreeCurlyQuotes", srt_of(ENGLISH_FEW), "windows-1252",
                   "windows-1252"},
        LegacyCase{"HebrewIso8859_8", srt_of(HEBREW), "ISO-8859-8", "ISO-8859-8-I"},
        // Bytes 0x80-0x9F (the quotes and the ellipsis) make the Windows sibling the right one.
        LegacyCase{"HebrewWindows1255", srt_of(HEBREW_QUOTES), "windows-1255", "windows-1255"},
        LegacyCase{"ArabicWindows1256", srt_of(ARABIC), "windows-1256", "windows-1256"},
        LegacyCase{"ChineseGbk", srt_of(CHINESE), "GBK", "GB18030"},
        LegacyCase{"ChineseBig5", srt_of(CHINESE_TRADITIONAL), "Big5", "Big5"},
        // Read as windows-1252 these misplace letters ("mŸssen", "c‚l‚bre"): the page the
        // detector cannot name is found among its look-alikes.
        LegacyCase{"GermanMacRoman", srt_of(GERMAN), "macintosh", "macintosh"},
        LegacyCase{"FrenchDos850", srt_of(FRENCH_DOS), "IBM850", "IBM850"},
        // 7-bit text with escape sequences is valid UTF-8 and must not pass as such.
        LegacyCase{"JapaneseIso2022", srt_of(JAPANESE), "ISO-2022-JP", "ISO-2022-JP"},
        LegacyCase{"KoreanIso2022", srt_of(KOREAN), "ISO-2022-KR", "ISO-2022-KR"},
        LegacyCase{"ChineseIso2022", srt_of(CHINESE), "ISO-2022-CN", "ISO-2022-CN"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextDecoding, ByteOrderMarksDecideUtf16AndUtf32AndAreDropped) {
  const std::string text = srt_of(VIETNAMESE) + srt_of(CHINESE);
  const struct {
    const char* encoding;
    std::string mark;
  } cases[] = {{"UTF-16LE", "\xFF\xFE"},
               {"UTF-16BE", "\xFE\xFF"},
               {"UTF-32LE", std::string("\xFF\xFE\0\0", 4)},
               {"UTF-32BE", std::string("\0\0\xFE\xFF", 4)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    const DecodedText decoded = decode_text(c.mark + encode_as(text, c.encoding), "auto", "in.srt");
    EXPECT_EQ(decoded.text, text);
    EXPECT_EQ(decoded.encoding.name, c.encoding);
    EXPECT_EQ(decoded.encoding.source, EncodingSource::byte_order_mark);
  }
}

TEST(TextDecoding, ValidUtf8IsReturnedAsItIsWithItsByteOrderMark) {
  const std::string bytes = "\xEF\xBB\xBF" + srt_of(VIETNAMESE) + std::string("\0x\x7F", 3);
  const DecodedText decoded = decode_text(bytes, "auto", "in.srt");
  EXPECT_EQ(decoded.text, bytes);
  EXPECT_TRUE(decoded.encoding.is_utf8());
  // An escape that designates no ISO-2022 character set (a terminal colour) is no reason to
  // doubt 7-bit text.
  const std::string coloured = srt_of({"\x1B[31mred\x1B[0m"});
  EXPECT_TRUE(decode_text(coloured, "auto", "in.srt").encoding.is_utf8());
}

struct RefusalCase {
  const char* name;
  friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
  std::string bytes;
  std::vector<std::string> says;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, SayWhatTheFileIsAndWhatToDoNamingItOnce) {
  try {
    const DecodedText decoded = decode_text(GetParam().bytes, "auto", "movie.srt");
    FAIL() << "decoded as " << decoded.encoding.name << ": " << decoded.text;
  } catch (const Failure& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("'movie.srt' ", 0), 0u) << message;
    EXPECT_EQ(message.find("movie.srt", 2), std::string::npos) << message;
    for (const auto& part : GetParam().says) EXPECT_THAT(message, HasSubstr(part));
  }
}

std::string damaged_utf8() {
  std::string bytes = srt_of(VIETNAMESE);
  bytes.insert(40, "\xE9");
  return bytes;
}

// ISO-8859-16 Romanian with its „quotes” (made with Python's iso8859_16 codec; ICU as Debian
// ships it has no such converter).
const std::string ROMANIAN_ISO_8859_16 =
    "1\n00:00:01,000 --> 00:00:02,000\n\xA5"
    "Bun\xE3 ziua\xB5, a spus el, \xEEn \xFE"
    "ar\xE3.\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\n\xA5\xAAtiu c\xE3 \xFE"
    "ine la ea\xB5.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        // Mostly valid UTF-8: no code page is guessed for the whole file.
        RefusalCase{"DamagedUtf8",
                    damaged_utf8(),
                    {"is not valid UTF-8 text (invalid byte at offset 40)", "damaged",
                     "save it again as UTF-8"}},
        // One stray byte beside one good accent: still damaged UTF-8, not windows-1252.
        RefusalCase{"OneStrayByteBesideOneAccent",
                    "1\n00:00:01,000 --> 00:00:02,000\ncaf\xC3\xA9 here\xFF\n",
                    {"invalid byte at offset 42", "damaged"}},
        // Too short for the detector: the hint names the page that gives Cyrillic letters.
        RefusalCase{"ShortCyrillic",
                    encode_as(srt_of({"Да."}), "windows-1251"),
                    {"(perhaps windows-1251", "--encoding NAME"}},
        RefusalCase{
            "Iso2022Damaged",
            "1\n00:00:01,000 --> 00:00:02,000\n\x1B$B\x7F\x7F\x1B(B\n",
            {"holds the escape sequences of ISO-2022-JP text but is damaged", "--encoding NAME"}},
        RefusalCase{"Utf16WithoutMark",
                    encode_as(srt_of(CHINESE), "UTF-16LE"),
                    {"is UTF-16LE text without a byte-order mark", "--encoding UTF-16LE"}},
        RefusalCase{"DamagedUtf16",
                    "\xFF\xFE" + encode_as("1\n", "UTF-16LE") + std::string("\x00\xDC", 2) +
                        encode_as("x", "UTF-16LE"),
                    {"is UTF-16LE text (it begins with that byte-order mark) but is damaged at "
                     "byte 6",
                     "save it again as UTF-8"}},
        // Windows-1258 is beyond the detector: the file is refused, not garbled.
        RefusalCase{
            "VietnameseWindows1258",
            encode_as(
                srt_of({"Xin ch\u00E0o, t\u00F4i la\u0300 ng\u01B0\u01A1\u0300i Vi\u00EA\u0323t.",
                        "H\u00F4m nay tr\u01A1\u0300i \u0111e\u0323p qua\u0301."}),
                "windows-1258"),
            {"is not valid UTF-8 text, and its encoding could not be recognised with "
             "confidence (perhaps ",
             "--encoding NAME"}},
        RefusalCase{"Binary",
                    std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xD8\xFF\xE0", 20),
                    {"could not be recognised with confidence"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextDecoding, RomanianIso8859_16IsNotTakenForIso8859_2) {
  // Read as ISO-8859-2 its quotes become letters ("ĽBună"); ISO-8859-16 is tried next.
  const std::string romanian =
      "1\n00:00:01,000 --> 00:00:02,000\n„Bună ziua”, a spus el, în țară.\n\n"
      "2\n00:00:03,000 --> 00:00:04,000\n„Știu că ține la ea”.\n";
  const DecodedText decoded = decode_text(ROMANIAN_ISO_8859_16, "auto", "in.srt");
  EXPECT_EQ(decoded.encoding.name, "ISO-8859-16");
  EXPECT_EQ(decoded.text, romanian);
  EXPECT_EQ(decode_text(ROMANIAN_ISO_8859_16, "latin10", "in.srt").text, romanian);
}

TEST(TextDecoding, ANamedEncodingIsUsedAsIt) {
  const std::string text = srt_of(RUSSIAN);
  const DecodedText decoded = decode_text(encode_as(text, "windows-1251"), "cp1251", "in.srt");
  EXPECT_EQ(decoded.text, text);
  EXPECT_EQ(decoded.encoding.name, "cp1251");
  EXPECT_EQ(decoded.encoding.source, EncodingSource::requested);

  // UTF-16 with its mark: the mark is the encoding's, not the text's.
  EXPECT_EQ(decode_text("\xFE\xFF" + encode_as(text, "UTF-16BE"), "UTF-16", "in.srt").text, text);

  // UTF-8 asked for: the strict reading, with its message.
  try {
    decode_text(encode_as(text, "windows-1251"), "utf-8", "in.srt");
    FAIL() << "decoded";
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(), "'in.srt' is not valid UTF-8 text (invalid byte at offset 32)");
  }
  // Bytes that the named code page does not have.
  try {
    decode_text("1\n\x81\x20", "Big5", "in.srt");
    FAIL() << "decoded";
  } catch (const Failure& e) {
    EXPECT_THAT(e.what(), HasSubstr("'in.srt' is not valid Big5 text (invalid byte at offset 2)"));
    EXPECT_THAT(e.what(), HasSubstr("--encoding auto"));
  }
}

TEST(TextDecoding, KnownEncodingNames) {
  for (const char* name : {"auto", "AUTO", "utf-8", "UTF8", "cp1251", "windows-1258", "GB18030",
                           "big5", "UTF-16LE", "latin1", "ISO-8859-16"})
    EXPECT_TRUE(is_known_encoding(name)) << name;
  for (const char* name : {"", "klingon", "utf-9", "windows-9999"})
    EXPECT_FALSE(is_known_encoding(name)) << name;
}

}  // namespace
}  // namespace kotrel
