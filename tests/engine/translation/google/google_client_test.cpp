// The Google client against the in-process fake service: request shapes, encoding, splitting,
// retries, the Cloud API and its key, and endpoint checks.
#include "engine/translation/google/google_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "engine/job/srt_job.hpp"
#include "engine/translation/google/endpoint_chain.hpp"
#include "engine/translation/target_languages.hpp"
#include "support/error_of.hpp"
#include "support/fake_client.hpp"
#include "support/fake_server.hpp"
#include "support/scoped_variable.hpp"
#include "support/temp_dir.hpp"
#include "support/written_text.hpp"
#include "version.hpp"

namespace kotrel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using test::FakeServer;
using test::Fault;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// The fake server is built with this value and client(KEY) sends it, so the header checks and the
// leak searches below compare against one constant.
const std::string KEY = "AIzaSyTestKey-0123456789abcdef";

using test::error_of;

// Numbers the words from 0 and joins them with single blanks, none at the end: repeat_words("ab",
// 3) gives "ab0 ab1 ab2". As the numbers differ, a lost or swapped stretch shows up in a
// comparison.
std::string repeat_words(const std::string& word, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += (i ? " " : "") + word + std::to_string(i);
  return out;
}

// GoogleTest builds a new fixture for each test, so the server and the recorded waits start fresh.
// Within one test they are shared by all its clients and keep growing, which is why looping tests
// clear them before each round.
class GoogleClientTest : public testing::Test {
 protected:
  GoogleClientTest() : server(KEY) {}

  // An empty key gives a client for the keyless endpoints, any other key one for the Cloud API.
  // Tests change the returned copy, such as its timeout, before building their own client from it.
  GoogleClientOptions options(const std::string& api_key = "") {
    GoogleClientOptions o;
    o.base_url = server.base_url();
    o.api_key = api_key;
    o.request_timeout = milliseconds(5000);
    // Waits are recorded instead of slept, so retry tests take no real time and can compare exact
    // delays. The lambda holds the fixture's address, so a client with these options must not
    // outlive the test.
    o.sleep = [this](milliseconds d) { sleeps.push_back(d); };
    // Each client on its own: an endpoint given up by one is not resting for the next.
    o.endpoint_rest = std::make_shared<google::EndpointRest>();
    return o;
  }
  GoogleClient client(const std::string& api_key = "") {
    return GoogleClient(options(api_key), "vi");
  }
  // How descriptions name a server set with KOTREL_TRANSLATE_ENDPOINT, such as the fake.
  std::string server_name() const {
    return "the translation server at " + server.base_url().substr(std::string("http://").size());
  }
  // The same name at the start of a sentence: the first letter is swapped for a capital "T" and
  // the rest is kept.
  std::string server_subject() const { return "T" + server_name().substr(1); }

  FakeServer server;
  // Waits in the order they were asked for, across all clients of the test. Comparing the whole
  // list also proves that no further wait was made.
  std::vector<milliseconds> sleeps;
};

// --- Keyless endpoint -----------------------------------------------------------------------

const std::vector<std::string> AWKWARD_TEXTS = {
    "a & b + c # d % e = f ? g / h",
    "first line\nsecond line. Next sentence.",
    "emoji 😀👍🏽 and flags 🇻🇳",
    "combining: e\xCC\x81 n\xCC\x83 a\xCC\x8A\xCC\x81",
    "%20 %zz +%2B &amp; \"quoted\" 'single' <i>tag</i>",
};

TEST_F(GoogleClientTest, TranslateTextSendsOneGetAndRoundTripsAwkwardText) {
  auto c = client();
  for (const auto& text : AWKWARD_TEXTS) {
    // One client serves all the texts, so the log is emptied first; otherwise the count of one
    // request would hold for the first text alone.
    server.clear_requests();
    EXPECT_EQ(c.translate_text(text), FakeServer::translate("vi", text));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/translate_a/single");
    EXPECT_EQ(r.values("client"), std::vector<std::string>{"gtx"});
    EXPECT_EQ(r.values("sl"), std::vector<std::string>{"auto"});
    EXPECT_EQ(r.values("tl"), std::vector<std::string>{"vi"});
    EXPECT_EQ(r.values("dt"), std::vector<std::string>{"t"});
    // The decoded parameter must equal the source text byte for byte. A bare '&' or '#' would end
    // the value early, and a bare '+' would be read as a blank by a form decoder.
    EXPECT_EQ(r.values("q"), std::vector<std::string>{text});
    EXPECT_THAT(r.header("user-agent"), HasSubstr("KotrelSRTTranslator/" KOTREL_VERSION));
  }
}

// A chosen source language travels as sl on both keyless endpoints and as "source" to the Cloud
// API, which gets none for "auto".
TEST_F(GoogleClientTest, ChosenSourceLanguageIsSentToEveryEndpoint) {
  for (const std::string source : {"ja", "auto"}) {
    server.clear_requests();
    // The keyless client comes first and the Cloud one second, each sending a single text and then
    // a list. Requests 0 and 1 are therefore keyless and 2 and 3 go to the Cloud API; the index
    // loops below depend on this order.
    for (const std::string& key : {std::string(), KEY}) {
      auto client = GoogleClientProvider(options(key)).create(source, "vi", {});
      client->translate_text("hi");
      client->translate_list({"a", "b"});
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_EQ(requests[i].values("sl"), std::vector<std::string>{source}) << requests[i].path;
    for (std::size_t i = 2; i < 4; ++i) {
      const auto body = nlohmann::json::parse(requests[i].body);
      EXPECT_EQ(body.contains("source"), source != "auto");
      // The body is const, and reading an absent key from a const nlohmann object is undefined, so
      // the field is read only where it must exist.
      if (source != "auto") {
        EXPECT_EQ(body["source"], source);
      }
    }
  }
}

TEST_F(GoogleClientTest, TranslateListSendsOneFormPostWithoutEmptyTexts) {
  // Nine entries in all: "", "hello", the five awkward texts, "" and a blank-and-tab text. Six
  // have something to translate, and the blank ones stand at both ends so that a shift in the
  // results would be noticed.
  std::vector<std::string> texts = {"", "hello"};
  texts.insert(texts.end(), AWKWARD_TEXTS.begin(), AWKWARD_TEXTS.end());
  texts.push_back("");
  texts.push_back(" \t");

  auto result = client().translate_list(texts);

  ASSERT_EQ(result.size(), texts.size());
  std::vector<std::string> sent;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Blank and tab are enough to look for here, as no input consists of other whitespace. A blank
    // entry must come back unchanged at its own index, not as an empty string.
    bool blank = texts[i].find_first_not_of(" \t") == std::string::npos;
    EXPECT_EQ(result[i], blank ? texts[i] : FakeServer::translate("vi", texts[i])) << i;
    if (!blank) sent.push_back(texts[i]);
  }
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/translate_a/t?client=gtx&sl=auto&tl=vi&dt=t");
  EXPECT_THAT(r.header("content-type"), testing::StartsWith("application/x-www-form-urlencoded"));
  // Six form fields for six texts: the language and client parameters stay in the URL, as the
  // target checked above shows.
  EXPECT_EQ(r.form.size(), sent.size()) << "nothing but the texts in the body";
  EXPECT_EQ(r.values("q"), sent);
}

TEST_F(GoogleClientTest, NothingToTranslateSendsNothing) {
  auto c = client();
  EXPECT_EQ(c.translate_list({"", "", ""}), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(c.translate_list({}), std::vector<std::string>{});
  EXPECT_EQ(c.translate_text(""), "");
  // Checked once after all three calls, so a request from any one of them fails it.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(GoogleClientTest, SingleTextsGoByGetUntilTheirUrlIsLongBatchesAlwaysByPost) {
  auto c = client();
  // '&' becomes three characters when encoded: 600 of them pass the 2,000 limit.
  const std::string short_text(500, '&');
  // 700 of them encode to 2,100 characters, past the limit before the host and the other
  // parameters are added, while the 500 above give 1,500 and leave room for them.
  const std::string long_text(700, '&');
  c.translate_text(short_text);
  EXPECT_EQ(c.translate_text(long_text), FakeServer::translate("vi", long_text));
  // A list with one short text would fit in a URL, yet it must go by POST like a longer list.
  c.translate_list({"short"});
  EXPECT_EQ(c.translate_list({short_text, short_text}),
            std::vector<std::string>(2, FakeServer::translate("vi", short_text)));

  auto r = server.requests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].method, "GET");
  EXPECT_EQ(r[0].path, "/translate_a/single");
  // Request 1 is the long single text, which keeps its path and only changes method; 2 and 3 are
  // the lists of one and of two texts.
  for (std::size_t i : {1u, 2u, 3u}) {
    EXPECT_EQ(r[i].method, "POST");
    EXPECT_THAT(r[i].header("content-type"), HasSubstr("application/x-www-form-urlencoded"));
    EXPECT_EQ(r[i].query.count("q"), 0u) << "the text must travel in the body";
    EXPECT_EQ(r[i].query.count("tl"), 1u);
    EXPECT_LE(r[i].target.size(), 2000u);
  }
  EXPECT_EQ(r[1].path, "/translate_a/single");
  EXPECT_EQ(r[1].form.count("q"), 1u);
  EXPECT_EQ(r[2].form.count("q"), 1u);
  EXPECT_EQ(r[3].form.count("q"), 2u);
}

TEST_F(GoogleClientTest, EveryKnownAnswerShapeIsUnderstood) {
  using test::AnswerShape;
  // The escaped shape turns these into character references, which must come back as they were.
  const std::vector<std::string> texts = {"Tom's \"cat\"", "a < b > c & d", "plain"};
  for (AnswerShape shape :
       {AnswerShape::standard, AnswerShape::strings, AnswerShape::pairs, AnswerShape::sentences,
        AnswerShape::guarded, AnswerShape::html_escaped}) {
    SCOPED_TRACE(static_cast<int>(shape));
    server.set_answer_shape(shape);
    auto c = client();
    std::vector<std::string> expected;
    for (const auto& t : texts) expected.push_back(FakeServer::translate("vi", t));
    EXPECT_EQ(c.translate_list(texts), expected);
    EXPECT_EQ(c.translate_list({texts[0]}), std::vector<std::string>{expected[0]});
    // Single texts are asked at another path than lists, so each shape is tried there too. Several
    // sentences and a line break check that an answer given in parts is put together without
    // losing what stands between them.
    const std::string sentences = "One. Two & three.\nFour's";
    EXPECT_EQ(c.translate_text(sentences), FakeServer::translate("vi", sentences));
  }
}

TEST_F(GoogleClientTest, AJobSendsOneRequestPerBatchWhereGetIsRefused) {
  // The service answers 400 to a GET of several texts; each batch must still take one request.
  test::TempDir dir;
  // 45 cues make batches of 20, 20 and 5, hence three requests below with five texts in the last.
  // The cues share one timing, as only their texts matter here.
  std::string input;
  for (int i = 1; i <= 45; ++i)
    input +=
        std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\nLine " + std::to_string(i) + "\n\n";
  const std::string in = dir.write("in.srt", input), out = dir.file("out.srt");
  test::RecordingReporter reporter;
  run_task(in, out, "vi", JobOptions{}, reporter, GoogleClientProvider(options()),
           JobContext{.batch_pause = milliseconds(0)});

  EXPECT_EQ(reporter.events().end()[-2], "done:" + out);
  EXPECT_THAT(test::as_lf(dir.read(out)), HasSubstr("\nvi:LINE 45\n"));
  auto r = server.requests();
  ASSERT_EQ(r.size(), 3u);
  for (const auto& request : r) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/translate_a/t");
  }
  EXPECT_EQ(r[2].values("q").size(), 5u);
}

TEST_F(GoogleClientTest, LargeBatchesSplitUnderTheLimitAndKeepOrder) {
  std::vector<std::string> texts;
  // Each text is 602 or 603 characters long. Eight fit under 5,000 (8 x 602 = 4,816) and a ninth
  // would not, so the 19 texts that are not empty need three requests: 8, 8 and 3.
  for (int i = 0; i < 20; ++i) texts.push_back(std::to_string(i) + ":" + std::string(600, 'x'));
  texts[7] = "";

  auto result = client().translate_list(texts);

  ASSERT_EQ(result.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(result[i], texts[i].empty() ? "" : FakeServer::translate("vi", texts[i])) << i;
  std::vector<std::string> sent;
  auto requests = server.requests();
  EXPECT_EQ(requests.size(), 3u);
  for (const auto& r : requests) {
    std::size_t chars = 0;
    for (const auto& q : r.values("q")) {
      chars += q.size();
      sent.push_back(q);
    }
    EXPECT_LE(chars, 5000u);
  }
  std::vector<std::string> expected = texts;
  // The empty text at index 7 is never sent, so it is taken out of the list before the order of
  // the sent texts is compared.
  expected.erase(expected.begin() + 7);
  EXPECT_EQ(sent, expected);
}

TEST_F(GoogleClientTest, TextLongerThanTheLimitIsSentInPiecesAndJoined) {
  // The text has single blanks between words and no sentence end before its last character, so it
  // is cut at blanks, and one blank per cut restores it.
  const std::string text = repeat_words("Sentence number", 1500) + ".";  // ~27,000 characters
  auto c = client();
  for (bool as_list : {false, true}) {
    server.clear_requests();
    std::string result = as_list ? c.translate_list({"a", text, "b"})[1] : c.translate_text(text);
    std::string rejoined, expected;
    std::size_t pieces = 0;
    for (const auto& r : server.requests()) {
      for (const auto& q : r.values("q")) {
        // Leaves out the neighbours of the long text in the list run, so that just its own pieces
        // are counted and rejoined.
        if (q == "a" || q == "b") continue;
        EXPECT_LE(q.size(), 5000u);
        // The expected result is built from the pieces as received, because the service translates
        // each one by itself; translating the whole text in one go would give a different string.
        // A blank goes before each piece except the first.
        if (pieces) {
          rejoined += ' ';
          expected += ' ';
        }
        rejoined += q;
        expected += FakeServer::translate("vi", q);
        ++pieces;
      }
    }
    // More than 25,000 characters in pieces of at most 5,000 need six or more.
    EXPECT_GE(pieces, 6u);
    EXPECT_EQ(rejoined, text);
    EXPECT_EQ(result, expected);
  }
}

TEST_F(GoogleClientTest, OneConnectionServesAllRequestsOfAClient) {
  auto c = client();
  c.translate_text("one");
  c.translate_list({"two", "three"});
  c.translate_text("four");
  auto r = server.requests();
  ASSERT_EQ(r.size(), 3u);
  // The client's port as the server sees it identifies the connection: a new connection would
  // normally come from another port. The three calls cover GET and POST, so changing the method
  // must not open a new one either.
  EXPECT_EQ(r[0].remote_port, r[1].remote_port);
  EXPECT_EQ(r[0].remote_port, r[2].remote_port);
}

TEST_F(GoogleClientTest, BuiltInLanguageListNeedsNoRequest) {
  LanguageList languages = client().list_languages();
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_GE(languages.size(), 130u);
  std::set<std::string> codes, names;
  for (const auto& [name, code] : languages) {
    codes.insert(code);
    names.insert(name);
  }
  // Sets drop duplicates, so equal sizes mean that no code and no name appears twice in the list.
  EXPECT_EQ(codes.size(), languages.size());
  EXPECT_EQ(names.size(), languages.size());
  for (const auto& pair :
       std::vector<std::pair<std::string, std::string>>{{"Chinese (Simplified)", "zh-CN"},
                                                        {"Chinese (Traditional)", "zh-TW"},
                                                        {"Meiteilon (Manipuri)", "mni-Mtei"},
                                                        {"Hebrew", "iw"},
                                                        {"Javanese", "jw"},
                                                        {"Vietnamese", "vi"}})
    EXPECT_THAT(languages, testing::Contains(pair));
  // A second client must give the same entries in the same order.
  EXPECT_EQ(languages, client().list_languages());
}

TEST_F(GoogleClientTest, OlderSparseAnswerIsAccepted) {
  server.fail_next(Fault::sparse);
  EXPECT_EQ(client().translate_text("cat. dog"), FakeServer::translate("vi", "cat. dog"));
}

// --- Failures and retries -------------------------------------------------------------------

TEST_F(GoogleClientTest, FailuresRetryWhatMayPassAndDescribeTheRest) {
  // The request counts include the first attempt. An endpoint gets four, so three 429 answers
  // still pass on the fourth request, and twelve lost connections use up four attempts on each of
  // three endpoints. An answer that arrives but cannot be used, malformed or with a wrong count,
  // ends the call after one request.
  struct Case {
    Fault fault;
    int times;
    bool list;
    std::size_t requests;  // made in all
    std::string error;     // empty: the call succeeds
  };
  const std::vector<Case> cases = {
      {Fault::rate_limited, 4, false, 4,
       server_subject() +
           " refused the request: too many requests (HTTP 429). Wait a while and try again."},
      {Fault::rate_limited, 3, false, 4, ""},
      {Fault::unavailable, 1, true, 2, ""},
      {Fault::unavailable, 4, true, 4, "(HTTP 503). Wait a while and try again."},
      {Fault::server_error, 4, false, 4, "server error (HTTP 500)"},
      // A lost connection gives gtx up at once; dict-chrome-ex answers the same list.
      {Fault::close_connection, 4, true, 5, ""},
      {Fault::close_connection, 12, true, 12, "Could not reach " + server_name() + ": "},
      {Fault::close_connection, 1, false, 2, ""},
      {Fault::malformed_json, 1, false, 1, "Unexpected answer from " + server_name() + ": "},
      {Fault::wrong_count, 1, true, 1,
       "Unexpected answer from " + server_name() + ": expected 2 translations, got 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    server.clear_requests();
    // Each case uses up the faults it queues, as none asks for more faults than requests. A new
    // case must keep to this, or its remaining faults would hit the next one.
    server.fail_next(c.fault, c.times);
    auto cl = client();
    // The result is compared inside the call, so a success that returns wrong text fails as well.
    // In the error cases the exception leaves before the comparison.
    auto call = [&] {
      if (c.list) {
        EXPECT_EQ(cl.translate_list({"x", "y"}), (std::vector<std::string>{"vi:X", "vi:Y"}));
      } else {
        EXPECT_EQ(cl.translate_text("x"), "vi:X");
      }
    };
    if (c.error.empty()) {
      EXPECT_NO_THROW(call());
    } else {
      std::string e = error_of(call);
      EXPECT_THAT(e, HasSubstr(c.error));
      EXPECT_THAT(e, Not(HasSubstr("<")));  // no page dumps
    }
    EXPECT_EQ(server.request_count(), c.requests);
  }
}

TEST_F(GoogleClientTest, RetryDelaysDoubleFollowRetryAfterAndStayWithinTheirBudget) {
  // With an empty retry_after the client falls back on its own doubling delays, as the first case
  // shows.
  struct Fail {
    Fault fault;
    std::string retry_after;
  };
  struct Case {
    const char* name;
    std::vector<Fail> faults;
    std::vector<milliseconds> sleeps;
    std::string error;  // empty: the call succeeds in the end
  };
  const Fail limited{Fault::rate_limited, ""};
  // The client's own delay follows the number of the attempt, not the earlier waits. In the budget
  // case two Retry-After waits come first (7 + 20 = 27 s), so the third failure would wait 4 s and
  // not 1 s; that makes 31 s, and the call ends with the 500 instead.
  const std::vector<Case> cases = {
      {"doubling", {limited, limited, limited}, {1000ms, 2000ms, 4000ms}, ""},
      {"Retry-After",
       {{Fault::rate_limited, "7"}, {Fault::unavailable, "20"}},
       {7000ms, 20000ms},
       ""},
      // A wait above the 30 s cap is not made: the call fails at once, saying how long to wait.
      {"above the cap", {{Fault::rate_limited, "3600"}}, {}, "Wait 3600 seconds and try again."},
      {"cap itself", {{Fault::unavailable, "30"}}, {30000ms}, ""},
      // The waits of one call add up to 30 s at most: 7 + 20 + 4 would pass it.
      {"budget",
       {{Fault::rate_limited, "7"}, {Fault::unavailable, "20"}, {Fault::server_error, ""}},
       {7000ms, 20000ms},
       "server error (HTTP 500)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sleeps.clear();
    server.clear_requests();
    // The faults are queued one by one, each with its own header value, and meet the attempts in
    // this order.
    for (const auto& f : c.faults) server.fail_next(f.fault, 1, f.retry_after);
    auto cl = client();
    if (c.error.empty()) {
      EXPECT_EQ(cl.translate_text("x"), "vi:X");
    } else {
      EXPECT_THAT(error_of([&] { cl.translate_text("x"); }), HasSubstr(c.error));
    }
    EXPECT_EQ(sleeps, c.sleeps);
    // A wait stands between two attempts on the same endpoint, so there is one request more than
    // there are waits. This holds for the failing cases too: the one above the cap makes one
    // request and no wait.
    EXPECT_EQ(server.request_count(), c.sleeps.size() + 1);
    // Every 429 answer is counted, also those of a call that passed in the end.
    EXPECT_EQ(cl.rate_limited_answers(), static_cast<std::size_t>(std::count_if(
                                             c.faults.begin(), c.faults.end(), [](const Fail& f) {
                                               // Just the 429 answers count: the 503 and 500 in the
                                               // budget case do not, so one is expected there.
                                               return f.fault == Fault::rate_limited;
                                             })));
  }
}

TEST_F(GoogleClientTest, AStalledAnswerIsTriedOnceMoreOnly) {
  auto o = options();
  o.request_timeout = milliseconds(200);
  // One more stall than the six requests expected, so an extra attempt would time out as well and
  // show in the count below.
  server.fail_next(Fault::stall, 7);
  // Caught by hand because the kind of the failure is checked along with its text.
  try {
    GoogleClient(o, "vi").translate_text("x");
    ADD_FAILURE() << "no Failure thrown";
  } catch (const Failure& e) {
    EXPECT_THAT(e.what(), HasSubstr("Could not reach " + server_name() + ": "));
    EXPECT_THAT(e.what(), HasSubstr("timed out"));
    EXPECT_EQ(e.kind(), FailureKind::exhausted) << "each endpoint of the chain timed out";
  }
  // Two attempts on each endpoint.
  EXPECT_EQ(server.request_count(), 6u);
  // One wait per endpoint, between its two attempts. Moving on to the next endpoint costs no wait,
  // and the doubling starts again at one second there.
  EXPECT_EQ(sleeps, (std::vector<milliseconds>{1000ms, 1000ms, 1000ms}));
}

TEST_F(GoogleClientTest, FailuresSayWhatTheyMeanForTheService) {
  struct Case {
    const char* name;
    // Run just before the case's own call. Queueing the faults while the table is built would hand
    // them all to the first case.
    std::function<void()> arrange;
    FailureKind kind;
  };
  // The kind depends on who answers: quota_exceeded is "refusing" here, without a key, but
  // "exhausted" in the Cloud test below, where the reason in the answer is read. Likewise a plain
  // 400 is "rejected", while a 400 with the reason keyInvalid is "refusing". For the 413 case a
  // limit of one character is enough, since "xy" already passes it.
  const std::vector<Case> cases = {
      {"429", [&] { server.fail_next(Fault::rate_limited, 4); }, FailureKind::overloaded},
      {"500", [&] { server.fail_next(Fault::server_error, 4); }, FailureKind::overloaded},
      // Every endpoint of the chain lost its connection.
      {"dropped", [&] { server.fail_next(Fault::close_connection, 12); }, FailureKind::exhausted},
      {"403", [&] { server.fail_next(Fault::quota_exceeded); }, FailureKind::refusing},
      {"redirect", [&] { server.redirect_next(302, "http://127.0.0.1:1/x"); },
       FailureKind::refusing},
      {"413", [&] { server.set_max_request_chars(1); }, FailureKind::rejected},
      {"400", [&] { server.fail_next_with_error(400, "Invalid Value"); }, FailureKind::rejected},
      {"not JSON", [&] { server.fail_next(Fault::malformed_json); }, FailureKind::bad_answer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    try {
      client().translate_list({"xy", "z"});
      ADD_FAILURE() << "no Failure thrown";
    } catch (const Failure& e) {
      EXPECT_EQ(e.kind(), c.kind) << e.what();
    }
    // Puts the usual limit back for the next case; only the 413 case changes it, but resetting
    // each time keeps the cases independent of their order.
    server.set_max_request_chars(5000);
  }
}

TEST_F(GoogleClientTest, ARedirectIsReportedWithItsTargetAndNotFollowed) {
  // The redirect address carries the key on purpose: the message must show the address with the
  // key replaced, and leave the rest of it readable.
  const std::string target = "http://127.0.0.1:1/signin/index?continue=x&key=" + KEY;
  server.redirect_next(302, target);
  const std::string e = error_of([&] { client(KEY).translate_list({"x"}); });
  EXPECT_EQ(e, server_subject() +
                   " redirected the request to http://127.0.0.1:1/signin/index?continue=x&key=[API "
                   "key] (HTTP 302).");
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(GoogleClientTest, UnreachableServerIsDescribed) {
  auto o = options();
  {
    // Lives just long enough to supply an address. When the block ends the server is gone, so the
    // client meets a well-formed address where nothing listens.
    FakeServer gone;
    o.base_url = gone.base_url();
  }
  std::string e = error_of([&] { GoogleClient(o, "vi").translate_text("x"); });
  EXPECT_THAT(e, HasSubstr("Could not reach the translation server at 127.0.0.1:"));
  EXPECT_TRUE(sleeps.empty()) << "a refused connection is not retried";
}

// --- Cloud Translation API v2 ---------------------------------------------------------------

TEST_F(GoogleClientTest, CloudApiTranslatesBatchesAsJsonWithTheKeyInAHeader) {
  auto c = client(KEY);
  // The empty texts at both ends must be missing from the request and still stand in their places
  // in the result.
  std::vector<std::string> texts = {"", "a & b", "😀 e\xCC\x81", ""};
  auto result = c.translate_list(texts);
  EXPECT_EQ(result, (std::vector<std::string>{"", FakeServer::translate("vi", "a & b"),
                                              FakeServer::translate("vi", "😀 e\xCC\x81"), ""}));
  EXPECT_EQ(c.translate_text("cat"), "vi:CAT");

  auto r = server.requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].method, "POST");
  EXPECT_EQ(r[0].target, "/language/translate/v2");
  EXPECT_EQ(r[0].header("x-goog-api-key"), KEY);
  auto body = nlohmann::json::parse(r[0].body);
  // Comparing the whole object also rules out extra fields, such as a source language or the key.
  // The inner braces of "q" become an array because their elements are plain strings, not name and
  // value pairs. The "text" format matters, as the API otherwise treats texts as HTML.
  EXPECT_EQ(body, (nlohmann::json{
                      {"q", {"a & b", "😀 e\xCC\x81"}}, {"target", "vi"}, {"format", "text"}}));
}

TEST_F(GoogleClientTest, CloudApiSendsAtMost128TextsPerRequest) {
  std::vector<std::string> texts;
  // All 300 texts together have 1,090 characters, far below the 5,000 limit, so the number of
  // texts alone forces the split: 128 + 128 + 44.
  for (int i = 0; i < 300; ++i) texts.push_back(std::string("t").append(std::to_string(i)));
  auto result = client(KEY).translate_list(texts);
  ASSERT_EQ(result.size(), 300u);
  // The last entry comes from the third request, which shows that the answers are appended in
  // order.
  EXPECT_EQ(result[299], "vi:T299");
  std::vector<std::size_t> sizes;
  for (const auto& r : server.requests())
    sizes.push_back(nlohmann::json::parse(r.body)["q"].size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{128, 128, 44}));
}

TEST_F(GoogleClientTest, CloudApiListsLanguagesInTheServiceOrder) {
  EXPECT_EQ(client(KEY).list_languages(),
            (LanguageList{
                {"Afrikaans", "af"}, {"Chinese (Traditional)", "zh-TW"}, {"Vietnamese", "vi"}}));
  auto r = server.requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].method, "GET");
  EXPECT_EQ(r[0].path, "/language/translate/v2/languages");
  // Language names are asked for in English although this client translates into Vietnamese.
  EXPECT_EQ(r[0].values("target"), std::vector<std::string>{"en"});
}

// The Cloud API's errors by their reason: a rate limit is waited out as a 429 is, a used-up quota
// ends every call at once, a refused key names the variable that holds it.
TEST_F(GoogleClientTest, CloudErrorsCarryTheServiceMessageAndActOnTheirReason) {
  struct Case {
    std::function<void()> arrange;
    std::size_t requests;
    std::string error;  // empty: the call passes
    // Not compared when error is empty, so the passing cases carry FailureKind::other as a filler.
    FailureKind kind;
  };
  // The status alone decides nothing here: a 403 for a quota ends the call after one request,
  // while a 403 for a rate limit is retried up to four attempts. Two such answers pass on the
  // third request and four of them fail. The service's message is quoted without its final full
  // stop, so that "Quota exceeded." reads "Quota exceeded (HTTP 403)."
  const std::vector<Case> cases = {
      {[&] { server.fail_next(Fault::quota_exceeded); }, 1,
       server_subject() +
           " refused the request: Daily Limit Exceeded (HTTP 403). The API key's quota is used up: "
           "try again once it resets, or raise it in the Google Cloud console.",
       FailureKind::exhausted},
      {[&] { server.fail_next_with_error(403, "Quota exceeded.", "quotaExceeded"); }, 1,
       "Quota exceeded (HTTP 403). The API key's quota is used up", FailureKind::exhausted},
      {[&] { server.fail_next(Fault::cloud_rate_limited, 2); }, 3, "", FailureKind::other},
      {[&] { server.fail_next_with_error(403, "Rate Limit Exceeded", "rateLimitExceeded"); }, 2, "",
       FailureKind::other},
      {[&] { server.fail_next(Fault::cloud_rate_limited, 4); }, 4,
       "User Rate Limit Exceeded (HTTP 403). Wait a while and try again.", FailureKind::overloaded},
      {[&] { server.fail_next_with_error(400, "Bad key", "keyInvalid"); }, 1,
       "Bad key (HTTP 400). Check the key in KOTREL_GOOGLE_API_KEY.", FailureKind::refusing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    server.clear_requests();
    c.arrange();
    auto cl = client(KEY);
    if (c.error.empty()) {
      EXPECT_EQ(cl.translate_text("x"), "vi:X");
      EXPECT_GE(cl.rate_limited_answers(), 1u) << "a rate limit slows the job as a 429 does";
    } else {
      try {
        cl.translate_text("x");
        ADD_FAILURE() << "no Failure";
      } catch (const Failure& e) {
        EXPECT_THAT(e.what(), HasSubstr(c.error));
        EXPECT_THAT(e.what(), Not(HasSubstr(KEY)));
        EXPECT_EQ(e.kind(), c.kind);
      }
    }
    EXPECT_EQ(server.request_count(), c.requests);
  }
}

TEST_F(GoogleClientTest, ApiKeyNeverTravelsOutsideItsHeader) {
  // Contains KEY as its ending, so the searches for KEY below would find this key as well if it
  // leaked.
  const std::string wrong_key = "AIzaWrongKey-" + KEY;
  std::vector<std::string> errors;
  client(KEY).translate_list({"a", "b"});
  client(KEY).list_languages();
  server.fail_next(Fault::rate_limited, 4);
  errors.push_back(error_of([&] { client(KEY).translate_text("x"); }));
  server.fail_next(Fault::quota_exceeded);
  errors.push_back(error_of([&] { client(KEY).translate_list({"x"}); }));
  errors.push_back(error_of([&] { client(wrong_key).translate_text("x"); }));
  EXPECT_THAT(errors.back(), HasSubstr("API key not valid"));
  EXPECT_THAT(errors.back(), HasSubstr("KOTREL_GOOGLE_API_KEY"));

  for (const auto& e : errors) EXPECT_THAT(e, Not(HasSubstr(KEY)));
  auto requests = server.requests();
  // One for the list, one for the languages, four for the rate-limited text, one for the quota and
  // one for the wrong key.
  EXPECT_EQ(requests.size(), 8u);
  for (const auto& r : requests) {
    EXPECT_THAT(r.target, Not(HasSubstr(KEY)));
    EXPECT_THAT(r.body, Not(HasSubstr(KEY)));
    for (const auto& [name, value] : r.headers) {
      if (name != "x-goog-api-key") {
        EXPECT_THAT(value, Not(HasSubstr(KEY))) << name;
      }
    }
  }
}

// --- Endpoint and provider ------------------------------------------------------------------

TEST(GoogleEndpoint, OnlyHttpAndHttpsAddressesAndPrintableKeysAreAccepted) {
  // Covers other schemes, a missing scheme or host, a blank in the host, a port above 65535 and an
  // unclosed IPv6 bracket. A query or fragment is refused even when empty, since the client adds
  // its own path and parameters behind the address.
  for (const char* bad :
       {"ftp://127.0.0.1/", "file:///etc/passwd", "127.0.0.1:8080", "http://", "https:///path",
        "http:/127.0.0.1/", "http://exa mple.com", "javascript:alert(1)", "http://127.0.0.1/?q=1",
        "http://127.0.0.1/?", "http://127.0.0.1/#", "gopher://127.0.0.1", "http://127.0.0.1:99999/",
        "http://[::1/"}) {
    GoogleClientOptions o;
    o.base_url = bad;
    EXPECT_THAT(error_of([&] { GoogleClient(o, "vi"); }), HasSubstr("KOTREL_TRANSLATE_ENDPOINT"))
        << bad;
    EXPECT_THROW(GoogleClientProvider(o).create("auto", "vi", {}), Failure) << bad;
  }
  GoogleClientOptions with_bad_key;
  // A line break in a header value would start a new header line, so such a key is refused when
  // the client is built. The message names the variable but must not quote the key.
  with_bad_key.api_key = "AIza\r\nX-Injected: 1";
  EXPECT_THAT(error_of([&] { GoogleClient(with_bad_key, "vi"); }),
              AllOf(HasSubstr("KOTREL_GOOGLE_API_KEY"), Not(HasSubstr("AIza"))));
  // An upper-case scheme, a path with a trailing slash, and a user name before a bracketed IPv6
  // address are all allowed. The clients are only built, not asked to translate, so nothing has to
  // listen there.
  for (const char* good :
       {"http://127.0.0.1:9", "HTTPS://proxy.example/google/", "http://user@[::1]:9/x", ""}) {
    GoogleClientOptions o;
    o.base_url = good;
    EXPECT_NO_THROW(GoogleClient(o, "vi")) << good;
  }
}

using test::ScopedVariable;

TEST_F(GoogleClientTest, DefaultProviderReadsEndpointAndKeyFromTheEnvironment) {
  {
    ScopedVariable endpoint(ENDPOINT_ENV, server.base_url().c_str());
    // Unset explicitly, so that a key in the environment of whoever runs the tests cannot turn
    // this into a Cloud API client.
    ScopedVariable key(API_KEY_ENV, std::nullopt);
    auto provider = make_default_provider();
    EXPECT_TRUE(provider->available());
    EXPECT_EQ(provider->create("auto", "ja", {})->translate_text("hi"), "ja:HI");
    EXPECT_GE(provider->create_default()->list_languages().size(), 130u);
  }
  {
    ScopedVariable endpoint(ENDPOINT_ENV, server.base_url().c_str());
    ScopedVariable key(API_KEY_ENV, KEY.c_str());
    auto provider = make_default_provider();
    EXPECT_EQ(provider->create("auto", "ko", {})->translate_list({"hi"}),
              std::vector<std::string>{"ko:HI"});
  }
  auto r = server.requests();
  // One request per translation; the language list of the keyless client comes from the built-in
  // table and adds none.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].path, "/translate_a/single");
  EXPECT_EQ(r[1].path, "/language/translate/v2");
  {
    ScopedVariable endpoint(ENDPOINT_ENV, "ftp://127.0.0.1/");
    EXPECT_THROW(make_default_provider()->create("auto", "vi", {}), Failure);
  }
}

TEST_F(GoogleClientTest, StartUpLanguageListMakesOneBoundedAttemptThenTheTableServes) {
  auto o = options(KEY);
  o.language_list_timeout = milliseconds(300);  // 5 s in the product
  const GoogleClientProvider provider(o);
  for (Fault fault : {Fault::stall, Fault::unavailable}) {
    SCOPED_TRACE(static_cast<int>(fault));
    server.clear_requests();
    server.fail_next(fault);
    std::string e = error_of([&] { provider.create_default()->list_languages(); });
    EXPECT_THAT(e, HasSubstr(fault == Fault::stall ? "timed out" : "(HTTP 503)"));
    // The client from create_default makes one attempt and never waits, so a failing service
    // cannot hold up the caller. The stall ends at the 300 ms set above, not at the 5 s request
    // timeout from options().
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_TRUE(sleeps.empty());
  }
  server.clear_requests();
  server.fail_next(Fault::stall);
  // The failure is not passed on here: the caller gets the built-in entries after that one
  // attempt.
  EXPECT_EQ(get_all_target_languages(provider).entries(), fallback_target_languages().entries());
  EXPECT_EQ(server.request_count(), 1u);
  // A job's client keeps its retries and its own timeout.
  server.fail_next(Fault::unavailable, 2);
  // Two 503 answers and then success on the third attempt; with the single attempt of the start-up
  // client this call would throw.
  EXPECT_EQ(provider.create("auto", "vi", {})->translate_text("x"), "vi:X");
}

// --- A whole job through the real client ----------------------------------------------------

TEST_F(GoogleClientTest, JobFallsBackToOneCallPerTextAfterAFailedBatch) {
  test::TempDir dir;
  std::string input, expected;
  std::vector<std::string> cue_texts;
  // Adding 10 keeps the seconds at two digits: cue 1 runs from 11,000 to 12,500 and cue 25 from
  // 35,000 to 36,500, so the timings can be compared as written.
  for (int i = 1; i <= 25; ++i) {
    std::string timing =
        "00:00:" + std::to_string(10 + i) + ",000 --> 00:00:" + std::to_string(11 + i) + ",500";
    std::string text = "cue " + std::to_string(i) + ": a & b + c # 😀 e\xCC\x81";
    cue_texts.push_back(text);
    input += std::to_string(i) + "\r\n" + timing + "\r\n" + text + "\r\n\r\n";
    // The first batch's answer is cut short; the first of its texts then fails for good.
    std::string result = i == 1 ? text : FakeServer::translate("vi", text);
    // The blank line is put before each cue except the first, and one newline is added after the
    // loop, because the output ends without a blank line although the input has one.
    expected += (i > 1 ? "\n\n" : "") + std::to_string(i) + "\n" + timing + "\n" + result;
  }
  expected += "\n";
  // The order of the faults matters: the batch of 20 takes the wrong count, then cue 1, now sent
  // alone, takes the four server errors, one per attempt, and keeps its source text.
  server.fail_next(Fault::wrong_count);
  server.fail_next(Fault::server_error, 4);

  const std::string in = dir.write("in.srt", input), out = dir.file("out.srt");
  test::RecordingReporter reporter;
  run_task(in, out, "vi", JobOptions{}, reporter, GoogleClientProvider(options()),
           JobContext{.batch_pause = milliseconds(0)});

  EXPECT_EQ(test::as_lf(dir.read(out)), expected);
  auto events = reporter.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "done:" + out);
  auto logs = reporter.logs();
  // Exactly one warning: the second batch, cues 21 to 25, passes and must not be drawn into the
  // line-by-line mode of the first.
  EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                          [](const std::string& l) { return l.rfind("Batch translate", 0) == 0; }),
            1);
  EXPECT_THAT(logs, testing::Contains(
                        "Batch translate warning (Unexpected answer from " + server_name() +
                        ": expected 20 translations, got 19.), falling back to line-by-line..."));

  auto r = server.requests();
  // The failed batch, four attempts for cue 1, one request each for cues 2 to 20, and the second
  // batch: 25 in all. Indexes 1 to 23 are thus the single texts.
  ASSERT_EQ(r.size(), 1u + 4u + 19u + 1u);
  EXPECT_EQ(r.front().path, "/translate_a/t");
  EXPECT_EQ(r.front().values("q"),
            std::vector<std::string>(cue_texts.begin(), cue_texts.begin() + 20));
  for (std::size_t i = 1; i < 24; ++i) EXPECT_EQ(r[i].path, "/translate_a/single") << i;
  EXPECT_EQ(r.back().path, "/translate_a/t");
  EXPECT_EQ(r.back().values("q"),
            std::vector<std::string>(cue_texts.begin() + 20, cue_texts.end()));
  // The job keeps one connection through the failed batch, the server errors and the change
  // between paths.
  for (const auto& request : r) EXPECT_EQ(request.remote_port, r.front().remote_port);
}

}  // namespace
}  // namespace kotrel
