#include "ui/failure_texts.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ui/interface_texts.hpp"

namespace kotrel {
namespace {

// The codes that pass another failure on, as the argument after their own.
bool passes_on_a_cause(FailureCode code) {
  return code == FailureCode::nothing_translated || code == FailureCode::no_way_works ||
         code == FailureCode::unexpected_answer;
}

// A reason of `code` with as many arguments as its English text takes, named "A1", "A2" ...; a
// code that names the service names Google's.
FailureReason sample_reason(FailureCode code) {
  const std::string english =
      std::string(english_failure_texts()[static_cast<std::size_t>(code)].text);
  int placeholders = 0;
  for (char n = '1'; n <= '9'; ++n)
    if (english.find(std::string("%") + n) != std::string::npos) placeholders = n - '0';
  FailureReason reason{code};
  int own = placeholders - (passes_on_a_cause(code) ? 1 : 0);
  if (names_service(code)) {
    reason.args = {"Google Translate", ""};
    --own;
  }
  for (int i = 0; i < own; ++i) reason.args.push_back("A" + std::to_string(i + 1));
  if (passes_on_a_cause(code))
    reason.cause =
        std::make_shared<const FailureReason>(FailureReason{FailureCode::answer_not_json});
  return reason;
}

TEST(FailureTexts, EveryCodeReadsInEveryLanguageWithItsArgumentsFilledIn) {
  const std::regex placeholder("%[0-9]");
  for (int n = 0; n < static_cast<int>(FailureCode::end_); ++n) {
    const auto code = static_cast<FailureCode>(n);
    const FailureReason reason = sample_reason(code);
    std::set<std::string> texts;
    for (const std::string& language : INTERFACE_LANGUAGES) {
      SCOPED_TRACE(std::string(failure_code_name(code)) + " in " + language);
      const std::string text = failure_text(language, reason);
      EXPECT_FALSE(text.empty());
      EXPECT_FALSE(std::regex_search(text, placeholder)) << text;
      if (reason.cause) {
        EXPECT_NE(text.find(failure_text(language, *reason.cause)), std::string::npos) << text;
      }
      texts.insert(text);
    }
    // English says every argument; a translation may leave out the system's English words.
    for (const std::string& arg : reason.args) {
      if (!arg.empty()) {
        EXPECT_NE(reason.english().find(arg), std::string::npos) << failure_code_name(code);
      }
    }
    if (code != FailureCode::unclassified) {
      EXPECT_EQ(texts.size(), INTERFACE_LANGUAGES.size()) << failure_code_name(code);
    }
  }
}

TEST(FailureTexts, TheWindowsEnglishIsTheLogsEnglish) {
  // A failure as the log and the command line print it, advice and cause included.
  const FailureReason server_error =
      with_advice({FailureCode::server_error, {"Google Translate", "127.0.0.1:8080", "500"}},
                  {FailureCode::wait_a_while});
  const FailureReason nothing = with_cause({FailureCode::nothing_translated}, server_error);
  EXPECT_EQ(failure_text("English", nothing),
            "No subtitle text could be translated. Last error: The translation server at "
            "127.0.0.1:8080 failed with a server error (HTTP 500). Wait a while and try again.");
  EXPECT_EQ(failure_text("English", nothing), nothing.english());
  EXPECT_EQ(failure_text("VietNam", nothing),
            "Không dịch được dòng phụ đề nào. Lỗi gần nhất: Máy chủ dịch tại 127.0.0.1:8080 gặp "
            "lỗi máy chủ (HTTP 500). Hãy đợi một lúc rồi thử lại.");
  EXPECT_EQ(failure_text("China", {FailureCode::cancelled}),
            "已取消：任务已停止，未写入任何内容。");
}

TEST(FailureTexts, AServerOfTheUsersIsNamedByItsAddressAtTheStartOfASentence) {
  const FailureReason blocked{FailureCode::service_blocked,
                              {"Google Translate", "127.0.0.1:8080", "429"}};
  EXPECT_EQ(failure_text("English", blocked).rfind("The translation server at 127.0.0.1:8080 ", 0),
            0u);
  EXPECT_EQ(failure_text("VietNam", blocked).rfind("Máy chủ dịch tại 127.0.0.1:8080 ", 0), 0u);
  const FailureReason google{FailureCode::service_blocked, {"Google Translate", "", "429"}};
  EXPECT_EQ(failure_text("China", google).rfind("Google Translate ", 0), 0u);
  // Within a sentence it stays lower case.
  const FailureReason unreachable{FailureCode::unreachable,
                                  {"Google Translate", "[::1]:9", "Connection refused"}};
  EXPECT_EQ(failure_text("English", unreachable),
            "Could not reach the translation server at [::1]:9: Connection refused");
}

TEST(FailureTexts, OutsideTextAndUnknownLanguages) {
  // An exception from outside the engine keeps its own words in every language, also as a cause.
  const FailureReason plain{FailureCode::unclassified, {"std::bad_alloc"}};
  EXPECT_EQ(failure_text("VietNam", plain), "std::bad_alloc");
  EXPECT_EQ(failure_text("VietNam", with_cause({FailureCode::nothing_translated}, plain)),
            "Không dịch được dòng phụ đề nào. Lỗi gần nhất: std::bad_alloc");
  // An unknown interface language speaks English.
  const FailureReason missing{FailureCode::input_missing, {"a.srt", "No such file or directory"}};
  EXPECT_EQ(failure_text("Klingon", missing), "Could not open 'a.srt': No such file or directory");
  EXPECT_EQ(failure_text("VietNam", missing), "File Input 'a.srt' không tồn tại.");
}

}  // namespace
}  // namespace kotrel
