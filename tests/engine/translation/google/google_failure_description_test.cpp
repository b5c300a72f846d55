// What failures are called and what they mean for the job: the words for Google's own service
// and for a server of the user's, redirects, Retry-After, and the kind of each failure.
#include "engine/translation/google/failure_description.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/translation/google/google_client.hpp"

namespace kotrel {
namespace {

using google::RequestFailure;
using google::ServiceWords;
using testing::HasSubstr;

// Checks the wording, kind and retryable flag that status_failure() gives one answer. Signs of a
// block page outweigh the status, so a 429 is overloaded with a plain body but blocked with the
// unusual-traffic text.
TEST(GoogleFailures, StatusesAreDescribedAndKindedForGooglesService) {
  const ServiceWords google_words;  // as for Google's own endpoints
  struct Case {
    long status;
    // Searched for block signs and for the JSON error message, whose closing full stop is dropped:
    // "Daily Limit Exceeded." becomes "Daily Limit Exceeded (HTTP 403)."
    std::string body;
    // Decides the kind of a redirect: Google's /sorry/ page is a block, while another target is
    // refusing and is named in the sentence. Without a target the sentence leaves it out.
    std::string location;
    // Changes the wording of an overload, "Wait 120 seconds" in place of "Wait a while"; a block
    // page ignores it, as the 429 row with both shows.
    std::optional<std::chrono::seconds> retry_after;
    std::string description;
    // A 400 can be either of two kinds: with an error message about the API key it is refusing,
    // while a bare 400 is rejected, like a 413.
    FailureKind kind;
    bool retryable;
  };
  // A block is recognised by the redirect target, or by words in the body under 403, 429 and 503;
  // under 500 the same words change nothing.
  const std::vector<Case> cases = {
      {429, "<html>", "", std::nullopt,
       "Google Translate refused the request: too many requests (HTTP 429). Wait a while and try "
       "again.",
       FailureKind::overloaded, true},
      {429, "", "", std::chrono::seconds(120),
       "Google Translate refused the request: too many requests (HTTP 429). Wait 120 seconds and "
       "try again.",
       FailureKind::overloaded, true},
      {503, "", "", std::nullopt,
       "Google Translate is unavailable or limiting requests (HTTP 503). Wait a while and try "
       "again.",
       FailureKind::overloaded, true},
      {500, "", "", std::nullopt,
       "Google Translate failed with a server error (HTTP 500). Wait a while and try again.",
       FailureKind::overloaded, true},
      // Block pages: not retried, whatever their status would say otherwise.
      {302, "<html>", "https://www.google.com/sorry/index?continue=x", std::nullopt,
       "Google Translate is blocking requests from this network (HTTP 302): it answered with its "
       "unusual-traffic page.",
       FailureKind::blocked, false},
      {429, "<p>Our systems have detected unusual traffic from your computer network.</p>", "",
       std::chrono::seconds(120),
       "Google Translate is blocking requests from this network (HTTP 429): it answered with its "
       "unusual-traffic page.",
       FailureKind::blocked, false},
      {503, "<div class=\"g-recaptcha\">", "", std::nullopt,
       "Google Translate is blocking requests from this network (HTTP 503): it answered with its "
       "unusual-traffic page.",
       FailureKind::blocked, false},
      {403, "<a href=\"/sorry/index\">", "", std::nullopt,
       "Google Translate is blocking requests from this network (HTTP 403): it answered with its "
       "unusual-traffic page.",
       FailureKind::blocked, false},
      // The same words under another status are no block.
      {500, "unusual traffic", "", std::nullopt,
       "Google Translate failed with a server error (HTTP 500). Wait a while and try again.",
       FailureKind::overloaded, true},
      {302, "<html>", "https://accounts.example/signin", std::nullopt,
       "Google Translate redirected the request to https://accounts.example/signin (HTTP 302).",
       FailureKind::refusing, false},
      {301, "", "", std::nullopt, "Google Translate redirected the request (HTTP 301).",
       FailureKind::refusing, false},
      {403, R"({"error":{"message":"Daily Limit Exceeded."}})", "", std::nullopt,
       "Google Translate refused the request: Daily Limit Exceeded (HTTP 403).",
       FailureKind::refusing, false},
      {404, "", "", std::nullopt, "Google Translate refused the request (HTTP 404).",
       FailureKind::refusing, false},
      {400, R"({"error":{"message":"API key not valid."}})", "", std::nullopt,
       "Google Translate refused the request: API key not valid (HTTP 400).", FailureKind::refusing,
       false},
      {400, "", "", std::nullopt, "Google Translate refused the request (HTTP 400).",
       FailureKind::rejected, false},
      {413, "", "", std::nullopt, "Google Translate refused the request (HTTP 413).",
       FailureKind::rejected, false},
  };
  for (const auto& c : cases) {
    const RequestFailure f =
        google::status_failure(google_words, c.status, c.body, c.location, c.retry_after);
    EXPECT_EQ(f.reason.english(), c.description);
    EXPECT_EQ(f.kind, c.kind) << c.status;
    EXPECT_EQ(f.retryable, c.retryable) << c.status;
  }
}

// unreadable_answer() judges answers that did arrive but cannot hold a translation. It looks at
// the status as well as the body: "[]" is valid JSON, but 0 and 999 are no HTTP statuses.
TEST(GoogleFailures, AnswersThatCannotBeAnswersAreServiceFailures) {
  const ServiceWords words;
  struct Case {
    long status;
    // Whitespace alone counts as empty, while a 204 is reported by its status. A web page is this
    // function's concern under 200 but not under 500, where the result is nullopt.
    std::string body;
    std::optional<std::string> says;  // nullopt: not this function's business
  };
  const std::vector<Case> cases = {
      {200, "<!DOCTYPE html><html><title>Sign in to the network</title>",
       "Google Translate sent a web page instead of a translation (HTTP 200); a sign-in page or a "
       "proxy may be in the way."},
      {200, " \r\n",
       "Google Translate sent an empty answer (HTTP 200); a sign-in page or a proxy "
       "may be in the way."},
      {204, "",
       "Google Translate sent an answer without content (HTTP 204); a sign-in page or a "
       "proxy may be in the way."},
      {0, "[]",
       "Google Translate sent an answer with the impossible status 0; a sign-in page or a "
       "proxy may be in the way."},
      {999, "[]",
       "Google Translate sent an answer with the impossible status 999; a sign-in page "
       "or a proxy may be in the way."},
      {200, "[\"vi:X\"]", std::nullopt},
      {500, "<html>", std::nullopt},  // a status failure, described there
  };
  for (const auto& c : cases) {
    const std::optional<RequestFailure> f = google::unreadable_answer(words, c.status, c.body);
    // This has to be an ASSERT: the lines below dereference both optionals, and only after this
    // check does the one test of f cover both.
    ASSERT_EQ(f.has_value(), c.says.has_value()) << c.status << " " << c.body;
    if (!f) continue;
    EXPECT_EQ(f->reason.english(), *c.says);
    EXPECT_EQ(f->kind, FailureKind::unreadable);
    // The captive portal job in the chain tests needs both this and the missing retry to end after
    // a few requests without waiting.
    EXPECT_TRUE(is_service_failure(f->kind));
    EXPECT_FALSE(f->retryable);
  }
}

TEST(GoogleFailures, ARedirectTargetIsShownWithoutTheKeyAndCut) {
  ServiceWords words;
  words.authority = "127.0.0.1:8080";
  words.api_key = "AIzaSecretKey";
  // The target is 442 characters long, so it has to be cut for the whole sentence to stay under
  // 400. The final {} is an absent Retry-After.
  const RequestFailure f = google::status_failure(
      words, 307, "", "http://127.0.0.1:8080/x?key=AIzaSecretKey&" + std::string(400, 'y'), {});
  // A placeholder stands where the key was, and the rest of the query follows it. The service
  // name, lower case inside a sentence, gets a capital at the start.
  EXPECT_THAT(f.reason.english(), testing::StartsWith("The translation server at 127.0.0.1:8080 "
                                                      "redirected the request to "
                                                      "http://127.0.0.1:8080/x?key=[API key]&yyy"));
  // The cut shortens the target alone; the status behind it must survive.
  EXPECT_THAT(f.reason.english(), testing::EndsWith("... (HTTP 307)."));
  EXPECT_LT(f.reason.english().size(), 400u);
}

TEST(GoogleFailures, TransfersWithoutAnswerAreUnreachableOrTimedOut) {
  ServiceWords words;
  words.authority = "[::1]:9";
  // The text passed in follows the colon unchanged. A timeout may be tried again, a refused
  // connection may not.
  const RequestFailure timed_out =
      google::transfer_failure(words, CURLE_OPERATION_TIMEDOUT, "Operation timed out");
  EXPECT_EQ(timed_out.reason.english(),
            "Could not reach the translation server at [::1]:9: Operation timed out");
  EXPECT_EQ(timed_out.kind, FailureKind::timed_out);
  EXPECT_TRUE(timed_out.retryable);
  const RequestFailure refused = google::transfer_failure(words, CURLE_COULDNT_CONNECT, "refused");
  EXPECT_EQ(refused.kind, FailureKind::unreachable);
  EXPECT_FALSE(refused.retryable);
  // A connection lost while receiving counts as unreachable, just like one that was never made.
  EXPECT_EQ(google::transfer_failure(words, CURLE_RECV_ERROR, "reset").kind,
            FailureKind::unreachable);
  // libcurl gives this code when the write callback does not take all the data, so the message
  // speaks of an answer that is too large instead of a server that cannot be reached.
  EXPECT_EQ(google::transfer_failure(words, CURLE_WRITE_ERROR, "").reason.english(),
            "Unexpected answer from the translation server at [::1]:9: the answer is too large.");
}

TEST(GoogleFailures, TheServiceIsNamedByItsHostUnlessItIsGooglesOwn) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Google Translate"},
      {"https://translate.googleapis.com/", "Google Translate"},
      {"https://TRANSLATION.googleapis.com", "Google Translate"},
      {"https://translate.google.com", "Google Translate"},
      {"http://127.0.0.1:8080", "the translation server at 127.0.0.1:8080"},
      {"http://user@[::1]:9/x", "the translation server at [::1]:9"},
      {"https://proxy.example/google/", "the translation server at proxy.example"},
      {"https://notgoogleapis.com", "the translation server at notgoogleapis.com"},
      {"https://googleapis.com.example", "the translation server at googleapis.com.example"},
  };
  for (const auto& [url, name] : cases) {
    GoogleClientOptions o;
    o.base_url = url;
    EXPECT_EQ(google::choose_service(o).name, name) << url;
  }
}

}  // namespace
}  // namespace kotrel
