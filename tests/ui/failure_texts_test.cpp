#include "ui/failure_texts.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ui/interface_texts.hpp"

namespace kotrel {
namespace {

// Each code with arguments as the engine gives them; a service's address comes first where the
// code names the service.
struct CodeCase {
  FailureCode code;
  std::vector<std::string> args;
};

const std::vector<CodeCase> CASES = {
    {FailureCode::input_missing, {"/films/a.srt"}},
    {FailureCode::cannot_open, {"/films/a.srt", "Permission denied"}},
    {FailureCode::cannot_read, {"/films/a.srt", "Is a directory"}},
    {FailureCode::input_too_large, {"/films/a.srt"}},
    {FailureCode::input_not_regular, {"/dev/zero"}},
    {FailureCode::input_changed, {"/films/a.srt"}},
    {FailureCode::cannot_write, {"/films/a_vi.srt", "Read-only file system"}},
    {FailureCode::cannot_create_folder, {"/films/out", "Permission denied"}},
    {FailureCode::not_subrip, {"notes.txt"}},
    {FailureCode::webvtt, {"a.vtt"}},
    {FailureCode::microdvd, {"a.sub"}},
    {FailureCode::substation, {"a.ass"}},
    {FailureCode::utf16_without_mark, {"a.srt", "UTF-16LE"}},
    {FailureCode::invalid_utf8, {"a.srt", "1234"}},
    {FailureCode::damaged_utf8, {"a.srt", "1234"}},
    {FailureCode::wrong_encoding, {"a.srt", "windows-1251", "1234"}},
    {FailureCode::damaged_with_mark, {"a.srt", "UTF-16BE", "1234"}},
    {FailureCode::damaged_iso_2022, {"a.srt", "ISO-2022-JP", "1234"}},
    {FailureCode::unknown_encoding, {"a.srt"}},
    {FailureCode::unsure_encoding, {"a.srt", "windows-1251, KOI8-R"}},
    {FailureCode::service_blocked, {"", "429"}},
    {FailureCode::all_ways_blocked, {"", "gtx, dict-chrome-ex", "KOTREL_GOOGLE_API_KEY"}},
    {FailureCode::no_way_works, {"", "gtx, dict-chrome-ex"}},
    {FailureCode::quota_used_up, {"", "403"}},
    {FailureCode::key_refused, {"", "400", "KOTREL_GOOGLE_API_KEY"}},
    {FailureCode::unreachable, {"", "Couldn't connect to server"}},
    {FailureCode::timed_out, {"", "Operation timed out after 30000 milliseconds"}},
    {FailureCode::bad_endpoint_address, {"KOTREL_TRANSLATE_ENDPOINT"}},
    {FailureCode::bad_key_characters, {"KOTREL_GOOGLE_API_KEY"}},
    {FailureCode::nothing_translated, {}},
    {FailureCode::client_not_created, {}},
};

bool passes_on_a_cause(FailureCode code) {
  return code == FailureCode::nothing_translated || code == FailureCode::no_way_works;
}

TEST(FailureTexts, EveryCodeReadsInEveryLanguageWithItsArguments) {
  std::set<FailureCode> covered;
  const FailureReason cause{FailureCode::unreachable, {"", "Couldn't connect"}, "English", {}};
  const std::regex placeholder("%[0-9]");
  for (const CodeCase& c : CASES) {
    covered.insert(c.code);
    FailureReason reason{c.code, c.args, "the engine's English text", {}};
    if (passes_on_a_cause(c.code)) reason.cause = std::make_shared<const FailureReason>(cause);
    std::set<std::string> texts;
    for (const std::string& language : INTERFACE_LANGUAGES) {
      SCOPED_TRACE(std::string(failure_code_name(c.code)) + " in " + language);
      const std::string text = failure_text(language, reason);
      EXPECT_NE(text, reason.description);
      EXPECT_FALSE(std::regex_search(text, placeholder)) << text;
      // The service is named in the language's words; every other argument appears as given.
      for (std::size_t i = 0; i < c.args.size(); ++i) {
        const bool service = i == 0 && c.args[0].empty();
        if (!service) {
          EXPECT_NE(text.find(c.args[i]), std::string::npos) << text;
        }
      }
      if (reason.cause) {
        EXPECT_NE(text.find(failure_text(language, cause)), std::string::npos) << text;
      }
      texts.insert(text);
    }
    EXPECT_EQ(texts.size(), INTERFACE_LANGUAGES.size()) << failure_code_name(c.code);
  }
  for (int code = 1; code < static_cast<int>(FailureCode::end_); ++code)
    EXPECT_TRUE(covered.count(static_cast<FailureCode>(code)))
        << failure_code_name(static_cast<FailureCode>(code)) << " has no case";
}

TEST(FailureTexts, AServerOfTheUsersIsNamedByItsAddressAtTheStartOfASentence) {
  const FailureReason blocked{FailureCode::service_blocked, {"127.0.0.1:8080", "429"}, "", {}};
  EXPECT_EQ(failure_text("English", blocked).rfind("The translation server at 127.0.0.1:8080 ", 0),
            0u);
  EXPECT_EQ(failure_text("VietNam", blocked).rfind("Máy chủ dịch tại 127.0.0.1:8080 ", 0), 0u);
  const FailureReason google{FailureCode::service_blocked, {"", "429"}, "", {}};
  EXPECT_EQ(failure_text("China", google).rfind("Google Translate ", 0), 0u);
}

TEST(FailureTexts, WithoutACodeTheEnglishDescriptionStays) {
  const FailureReason plain{FailureCode::unclassified, {}, "Unexpected failure of the job.", {}};
  EXPECT_EQ(failure_text("VietNam", plain), "Unexpected failure of the job.");
  // A cause without a code keeps its English inside the localized sentence.
  FailureReason nothing{FailureCode::nothing_translated, {}, "", {}};
  nothing.cause = std::make_shared<const FailureReason>(
      FailureReason{FailureCode::unclassified, {}, "the service returned 3 translations", {}});
  EXPECT_EQ(failure_text("VietNam", nothing),
            "Không dịch được dòng phụ đề nào. Lỗi gần nhất: the service returned 3 translations");
  // An unknown interface language speaks English.
  const FailureReason missing{FailureCode::input_missing, {"a.srt"}, "", {}};
  EXPECT_EQ(failure_text("Klingon", missing), "The input file 'a.srt' does not exist.");
}

TEST(FailureTexts, PlaceholdersAreFilledInOnePass) {
  EXPECT_EQ(fill_placeholders("%1 and %2", {"50%2", "x"}), "50%2 and x");
  EXPECT_EQ(fill_placeholders("%1 %3 100%", {"a"}), "a %3 100%");
}

}  // namespace
}  // namespace kotrel
