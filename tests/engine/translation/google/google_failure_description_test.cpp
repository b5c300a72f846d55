// What failures are called and what they mean for the job: the words for Google's own service
// and for a server of the user's, redirects, Retry-After, and the kind of each failure.
#include "engine/translation/google/failure_description.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/translation/google/google_client.hpp"

namespace kotrel {
namespace {

using google::Failure;
using google::ServiceWords;
using testing::HasSubstr;

TEST(GoogleFailures, StatusesAreDescribedAndKindedForGooglesService) {
  const ServiceWords google_words;  // as for Google's own endpoints
  struct Case {
    long status;
    std::string body;
    std::string location;
    std::optional<std::chrono::seconds> retry_after;
    std::string description;
    FailureKind kind;
    bool retryable;
  };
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
      {302, "<html>", "https://www.google.com/sorry/index?continue=x", std::nullopt,
       "Google Translate redirected the request to https://www.google.com/sorry/index?continue=x "
       "(HTTP 302).",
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
    const Failure f =
        google::status_failure(google_words, c.status, c.body, c.location, c.retry_after);
    EXPECT_EQ(f.description, c.description);
    EXPECT_EQ(f.kind, c.kind) << c.status;
    EXPECT_EQ(f.retryable, c.retryable) << c.status;
  }
}

TEST(GoogleFailures, ARedirectTargetIsShownWithoutTheKeyAndCut) {
  ServiceWords words;
  words.name = "the translation server at 127.0.0.1:8080";
  words.api_key = "AIzaSecretKey";
  const Failure f = google::status_failure(
      words, 307, "", "http://127.0.0.1:8080/x?key=AIzaSecretKey&" + std::string(400, 'y'), {});
  EXPECT_THAT(f.description, testing::StartsWith("The translation server at 127.0.0.1:8080 "
                                                 "redirected the request to "
                                                 "http://127.0.0.1:8080/x?key=[API key]&yyy"));
  EXPECT_THAT(f.description, testing::EndsWith("... (HTTP 307)."));
  EXPECT_LT(f.description.size(), 400u);
}

TEST(GoogleFailures, TransfersWithoutAnswerAreUnreachableOrTimedOut) {
  ServiceWords words;
  words.name = "the translation server at [::1]:9";
  const Failure timed_out =
      google::transfer_failure(words, CURLE_OPERATION_TIMEDOUT, "Operation timed out");
  EXPECT_EQ(timed_out.description,
            "Could not reach the translation server at [::1]:9: Operation timed out");
  EXPECT_EQ(timed_out.kind, FailureKind::timed_out);
  EXPECT_TRUE(timed_out.retryable);
  const Failure refused = google::transfer_failure(words, CURLE_COULDNT_CONNECT, "refused");
  EXPECT_EQ(refused.kind, FailureKind::unreachable);
  EXPECT_FALSE(refused.retryable);
  EXPECT_EQ(google::transfer_failure(words, CURLE_RECV_ERROR, "reset").kind,
            FailureKind::unreachable);
  EXPECT_EQ(google::transfer_failure(words, CURLE_WRITE_ERROR, "").description,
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
