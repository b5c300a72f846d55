// The requests and answers as the service sends them: the keyless endpoints' array forms (gtx with
// empty slots, dict-chrome-ex), the Cloud API's objects, and the error object's message.
#include "engine/translation/google/wire_format.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/failure_reason.hpp"

namespace kotrel {
namespace {

using testing::HasSubstr;

// What a parser says is wrong with an answer: a Failure of FailureKind::bad_answer, whose text
// leaves the service to the caller.
template <typename F>
std::string what_is_wrong(F&& parse) {
  // Only a Failure is caught here. An exception of another type leaves the helper and fails the
  // test on its own, so a parser that lets a JSON library's exception through does not pass as a
  // refusal.
  try {
    parse();
  } catch (const Failure& e) {
    EXPECT_EQ(e.kind(), FailureKind::bad_answer);
    EXPECT_EQ(std::string(e.what()).find("Google"), std::string::npos) << e.what();
    return e.what();
  }
  // Reached only when the parser accepted the body. ADD_FAILURE does not stop the test, and the
  // empty string returned next also fails the callers' own checks on the text.
  ADD_FAILURE() << "parsed";
  return {};
}

TEST(GoogleAnswers, EmptySlotsBecomeNullOutsideStrings) {
  // Three commas in a row hold two empty slots, so "cat",,,2 gains two nulls. A comma straight
  // after the opening bracket or straight before the closing one leaves a slot as well, and blanks
  // in a slot are kept in front of the null. The escaped quote in the fourth case does not end its
  // string, so the commas after it stay as they are.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"([[["Katze","cat",,,2]],,"en"])", R"([[["Katze","cat",null,null,2]],null,"en"])"},
      {"[,1]", "[null,1]"},
      {"[1, ,]", "[1, null,null]"},
      {R"(["a,,b",,"c\",,"])", R"(["a,,b",null,"c\",,"])"},
      {R"({"k":[1,2],"s":"[,"})", R"({"k":[1,2],"s":"[,"})"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(google::fill_empty_slots(in), out) << in;
}

TEST(GoogleAnswers, SingleAnswerJoinsSentencesAndSkipsOtherEntries) {
  // Sentences are joined with nothing between them: the space after "Hallo." comes from the first
  // entry itself. The third entry has null where the translation would be and adds nothing.
  EXPECT_EQ(google::parse_single_answer(
                R"([[["Hallo. ","Hello. ",null,null,10],["Wie geht's?","How are you?"],)"
                R"([null,null,"Halo"]],null,"en"])"),
            "Hallo. Wie geht's?");
  // The raw gtx form with empty slots is taken directly, so callers need not fill the slots first.
  EXPECT_EQ(google::parse_single_answer(R"([[["Katze","cat",,,2]],,"en"])"), "Katze");
  // Valid JSON is not enough: a null sentence list, an object, a number in the place of a
  // translation and an empty array are all refused, each with a text that says why.
  for (const char* bad : {"<html>sorry</html>", "[null,null,\"en\"]", "{}", "[[[1,2]]]", "[]"})
    EXPECT_FALSE(what_is_wrong([&] { google::parse_single_answer(bad); }).empty()) << bad;
}

TEST(GoogleAnswers, ListAnswerShapes) {
  using V = std::vector<std::string>;
  // The count is the number of texts asked for, and it settles forms that could be read two ways:
  // ["A","en"] for one text is a translation with its detected language, while ["A","B"] for two
  // texts is two translations. The last three bodies start with the )]}' guard, which is dropped
  // along with a blank before it and a comma or newline after it.
  const std::vector<std::tuple<std::string, std::size_t, V>> good = {
      {R"([["A","en"],["B","fr"]])", 2, {"A", "B"}},
      {R"(["A","B"])", 2, {"A", "B"}},
      {R"(["A",["B","en"]])", 2, {"A", "B"}},
      {R"("A")", 1, {"A"}},
      {R"([["A","en"]])", 1, {"A"}},
      {R"(["A","en"])", 1, {"A"}},
      {R"(["A"])", 1, {"A"}},
      {R"({"sentences":[{"trans":"A. ","orig":"a. "},{"trans":"B"},{"translit":"x"}],"src":"en"})",
       1,
       {"A. B"}},
      {R"([{"sentences":[{"trans":"A"}]},{"sentences":[{"trans":"B"},{"trans":"C"}]}])",
       2,
       {"A", "BC"}},
      {R"([[["A. ","a. ",null,null,10],["B","b"],[null,null,"x"]],null,"en"])", 1, {"A. B"}},
      {")]}'\n[[\"A\",\"en\"],[\"B\",\"en\"]]", 2, {"A", "B"}},
      {" )]}',\n\"A\"", 1, {"A"}},
      {")]}'[[[\"A\",\"a\",,,3]],,\"en\"]", 1, {"A"}},
  };
  for (const auto& [body, count, expected] : good)
    EXPECT_EQ(google::parse_list_answer(body, count), expected) << body;

  // A wrong count must be an error, since a shorter or longer list could put translations on the
  // wrong texts. With one text expected, ["a","EN"] counts as two translations because EN in
  // capitals is not shaped like a language code. A body that is nothing but the guard leaves no
  // JSON to parse.
  const std::vector<std::tuple<std::string, std::size_t, std::string>> bad = {
      {R"(["A","B"])", 3, "expected 3 translations, got 2"},
      {R"("A")", 2, "expected 2 translations, got 1"},
      {R"([["A","en"],["B","en"]])", 1, "expected 1 translation, got 2"},
      {R"({"A":1})", 1, "holds no translation"},
      {R"({"sentences":[{"orig":"a"}]})", 1, "holds no translation"},
      {R"({"sentences":[{"trans":"A"}]})", 2, "expected 2 translations, got 1"},
      {R"(5)", 1, "not a list"},
      {R"([{"trans":"A"}])", 1, "unknown form"},
      {")]}'", 1, "not valid JSON"},
      {R"([1,2])", 2, "unknown form"},
      {R"([[],"B"])", 2, "unknown form"},
      {"not json", 1, "not valid JSON"},
      // Two texts are never read as a [translation, language] pair.
      {R"([["a","b"],["en","en"]])", 2, "unknown form"},
      {R"(["a","b"])", 1, "expected 1 translation, got 2"},
      {R"(["a","EN"])", 1, "expected 1 translation, got 2"},
  };
  for (const auto& [body, count, why] : bad) {
    // The init-captures give the lambda ordinary names for body and count, because not every
    // compiler lets a lambda capture structured bindings directly.
    std::string e = what_is_wrong([&, &b = body, n = count] { google::parse_list_answer(b, n); });
    EXPECT_THAT(e, HasSubstr(why)) << body;
  }
}

TEST(GoogleAnswers, DictChromeAnswerShapes) {
  using V = std::vector<std::string>;
  // The same body ["A","en"] appears with both counts: for one text "en" is the detected language
  // and is dropped, for two texts it is the second translation and must be kept.
  const std::vector<std::tuple<std::string, std::size_t, V>> good = {
      {R"(["A"])", 1, {"A"}},
      {R"([["A","en"]])", 1, {"A"}},
      {R"(["A","en"])", 1, {"A"}},
      {R"(["A","zh-CN"])", 1, {"A"}},
      {R"(["A","B"])", 2, {"A", "B"}},
      {R"(["A","en"])", 2, {"A", "en"}},
      {R"([["A","en"],["B","mni-Mtei"]])", 2, {"A", "B"}},
  };
  for (const auto& [body, count, expected] : good)
    EXPECT_EQ(google::parse_dict_chrome_answer(body, count), expected) << body;

  // This parser is stricter than parse_list_answer: a bare string and a sentences object, both
  // accepted there for one text, are refused here as not a list.
  const std::vector<std::tuple<std::string, std::size_t, std::string>> bad = {
      {R"(["A"])", 2, "expected 2 translations, got 1"},
      {R"(["A","B"])", 1, "expected 1 translation, got 2"},
      {R"([["A","B"],["en","en"]])", 2, "unknown form"},
      {R"("A")", 1, "not a list"},
      {R"({"sentences":[{"trans":"A"}]})", 1, "not a list"},
      {"<html><body>Sorry</body></html>", 1, "not valid JSON"},
  };
  for (const auto& [body, count, why] : bad) {
    std::string e =
        what_is_wrong([&, &b = body, n = count] { google::parse_dict_chrome_answer(b, n); });
    EXPECT_THAT(e, HasSubstr(why)) << body;
  }
}

TEST(GoogleAnswers, LanguageCodesAreToldFromTexts) {
  // Accepted codes start with two or three lower-case letters; parts after a hyphen may hold
  // capitals or digits, as in zh-CN and es-419.
  for (const char* code : {"en", "haw", "zh-CN", "zh-TW", "mni-Mtei", "sr-Latn", "es-419"})
    EXPECT_TRUE(google::looks_like_language_code(code)) << code;
  // These near misses guard the pair reading above: if "b" or "Hello" passed as a code, the second
  // of two translations could be taken for a language and lost.
  for (const char* text :
       {"", "b", "EN", "Hello", "en-", "-en", "english", "en US", "en-abcde", "fr.", "ja-日本"})
    EXPECT_FALSE(google::looks_like_language_code(text)) << text;
}

TEST(GoogleAnswers, CharacterReferencesAreDecodedUnlessTheSourceHadThem) {
  // The choice is made for each kind of reference: in the fourth case &#39; stays because the
  // source has it, while &amp; is decoded because the source does not. Decoding is a single pass,
  // so &amp;lt; ends as &lt; and not as <. References outside the handled set, or without their
  // semicolon, stay as they are.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      // answer, source, result
      {"Tom&#39;s &quot;cat&quot; &lt;b&gt; &amp; co", "Tom's \"cat\" <b> & co",
       "Tom's \"cat\" <b> & co"},
      {"&amp;lt; stays one step", "x", "&lt; stays one step"},
      {"A &amp; B", "A &amp; B", "A &amp; B"},
      {"it&#39;s &amp; more", "it&#39;s & more", "it&#39;s & more"},
      {"&nbsp;&#34;&apos; untouched", "x", "&nbsp;&#34;&apos; untouched"},
      {"no references", "x", "no references"},
      {"&amp", "x", "&amp"},
  };
  for (const auto& [answer, source, result] : cases)
    EXPECT_EQ(google::decode_character_references(answer, source), result) << answer;
}

TEST(GoogleRequests, ExactShapesOfTheKeylessRequests) {
  const std::string base = "https://translate.googleapis.com";
  // The text is short enough for a GET, so it travels in the URL. A space must become %20 and an
  // ampersand %26, or the text would end at the ampersand.
  auto single = google::keyless_single_request(base, "zh-CN", "a & b", 2000);
  EXPECT_FALSE(single.post);
  EXPECT_EQ(single.url,
            base + "/translate_a/single?client=gtx&sl=auto&tl=zh-CN&dt=t&q=a%20%26%20b");

  // 700 ampersands encode to 2100 bytes, over the limit of 2000 although the text itself is far
  // below it: the encoded length is what counts. The text then moves to the body and the URL keeps
  // only the other parameters.
  auto long_single = google::keyless_single_request(base, "vi", std::string(700, '&'), 2000);
  EXPECT_TRUE(long_single.post);
  EXPECT_EQ(long_single.url, base + "/translate_a/single?client=gtx&sl=auto&tl=vi&dt=t");
  EXPECT_EQ(long_single.body.substr(0, 8), "q=%26%26");
  EXPECT_EQ(long_single.content_type, "application/x-www-form-urlencoded;charset=UTF-8");

  // The empty text still gets its own q, so the number and order of parameters match the list that
  // was passed in.
  auto batch = google::keyless_list_request(base, "vi", {"one", "", "two words"});
  EXPECT_TRUE(batch.post);
  EXPECT_EQ(batch.url, base + "/translate_a/t?client=gtx&sl=auto&tl=vi&dt=t");
  EXPECT_EQ(batch.body, "q=one&q=&q=two%20words");
  EXPECT_EQ(batch.content_type, "application/x-www-form-urlencoded;charset=UTF-8");

  // Client at takes the same shapes under its own name.
  EXPECT_EQ(google::at_single_request(base, "vi", "a", 2000).url,
            base + "/translate_a/single?client=at&sl=auto&tl=vi&dt=t&q=a");
  EXPECT_EQ(google::at_list_request(base, "vi", {"a", "b"}).url,
            base + "/translate_a/t?client=at&sl=auto&tl=vi&dt=t");
}

TEST(GoogleRequests, ExactShapesOfTheDictChromeRequests) {
  const std::string base = "https://clients5.google.com";
  // This client uses the /t path for a single text too, and sends no dt parameter.
  auto single = google::dict_chrome_single_request(base, "zh-CN", "a & b", 2000);
  EXPECT_FALSE(single.post);
  EXPECT_EQ(single.url,
            base + "/translate_a/t?client=dict-chrome-ex&sl=auto&tl=zh-CN&q=a%20%26%20b");

  auto long_single = google::dict_chrome_single_request(base, "vi", std::string(700, '&'), 2000);
  EXPECT_TRUE(long_single.post);
  EXPECT_EQ(long_single.url, base + "/translate_a/t?client=dict-chrome-ex&sl=auto&tl=vi");
  EXPECT_EQ(long_single.body.substr(0, 8), "q=%26%26");

  // The URL is the same as for the long single text; only the number of q fields in the body tells
  // a batch from it.
  auto batch = google::dict_chrome_list_request(base, "vi", {"one", "two words"});
  EXPECT_TRUE(batch.post);
  EXPECT_EQ(batch.url, base + "/translate_a/t?client=dict-chrome-ex&sl=auto&tl=vi");
  EXPECT_EQ(batch.body, "q=one&q=two%20words");
  EXPECT_EQ(batch.content_type, "application/x-www-form-urlencoded;charset=UTF-8");
}

TEST(GoogleAnswers, ErrorMessageIsFoundCleanedAndKeptWhole) {
  // The raw string holds JSON escapes, so the parser sees a real newline and tab: the inner one
  // becomes a space, those at the ends are trimmed.
  EXPECT_EQ(google::parse_error_message(
                R"({"error":{"code":400,"message":" API key\nnot valid.\t","status":"X"}})"),
            "API key not valid.");
  // The parser must not shorten the message: a cut made here could split an API key before the
  // client has seen it whole.
  const std::string long_message(1000, 'm');
  EXPECT_EQ(google::parse_error_message(R"({"error":{"message":")" + long_message + R"("}})"),
            long_message);
  // Unlike the answer parsers, this one does not throw on a body it cannot read; it returns
  // nothing. A message that is blank after cleaning counts as none.
  for (const char* none : {"<html>Error 500</html>", "[]", R"({"error":"Forbidden"})",
                           R"({"error":{"message":5}})", R"({"error":{"message":" \n "}})"})
    EXPECT_EQ(google::parse_error_message(none), std::nullopt) << none;
}

}  // namespace
}  // namespace kotrel
