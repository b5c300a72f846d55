#include "settings/json_compat.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kotrel {
namespace {

const std::string MAX = "1.7976931348623157e308";

TEST(MakeParsable, RewritesOnlyWhatTheParserRefuses) {
  struct Case {
    std::string json;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"({"a": 1e400})", R"({"a": )" + MAX + "}"},
      {"[-1E+400,1e309,-0.5e99999999999999999999]", "[-" + MAX + "," + MAX + ",-" + MAX + "]"},
      {"[1" + std::string(400, '0') + ".5]", "[" + MAX + "]"},
      // The last decimal that still rounds to the largest double, and the first that does not.
      {"[1.7976931348623158e308, 1.7976931348623159e308]", "[1.7976931348623158e308, " + MAX + "]"},
      // Tiny numbers are read as zero; ordinary ones and all text stay as they are.
      {R"([1e-400, -0.0000e-999, 0, -12.5E+3, "1e400"])",
       R"([1e-400, -0.0000e-999, 0, -12.5E+3, "1e400"])"},
      {R"(["\ud800", "\uDBFF", "x\udc00y"])", R"(["\ufffd", "\ufffd", "x\ufffdy"])"},
      {R"({"\ud800": "\ud83d\ude00\uD83D\uDE00"})", R"({"\ufffd": "\ud83d\ude00\uD83D\uDE00"})"},
      {R"(["\ud800\ud800\udc00", "\ud800\u0041", "\udc00\ud800"])",
       R"(["\ufffd\ud800\udc00", "\ufffd\u0041", "\ufffd\ufffd"])"},
      // An escaped backslash before "u" starts no escape; an escaped quote ends no text.
      {R"(["\\ud800", "\" 1e400"])", R"(["\\ud800", "\" 1e400"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string out = make_parsable(c.json);
    EXPECT_EQ(out, c.expected);
    EXPECT_TRUE(nlohmann::json::accept(out));
  }
}

// A rewrite must not turn an invalid text into a valid one.
TEST(MakeParsable, InvalidTextStaysInvalid) {
  const std::vector<std::string> invalid = {
      "01e400",      "[1e400,]",      "[1.e400]",        "[-]",       "[--1e400]",
      "[1e400 1]",   "[1e400.5]",     "[1e+]",           "tru1e400",  R"(["\ud800)",
      R"(["\ud8"])", R"(["\uZZZZ"])", "[\"\\ud800\n\"]", R"(["\x"])", "{\"a\": 1e400",
  };
  for (const std::string& text : invalid) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(nlohmann::json::accept(make_parsable(text)));
  }
}

}  // namespace
}  // namespace kotrel
