#include "engine/translation/google/failure_description.hpp"

#include "engine/text/unicode_text.hpp"
#include "engine/translation/google/wire_format.hpp"

namespace kotrel::google {

namespace {

// Service messages and redirect targets are quoted to the user; a runaway one is cut.
constexpr std::size_t MAX_QUOTED = 300;

bool is_retryable_status(long status) {
  return status == 429 || (status >= 500 && status <= 599);
}

bool is_retryable_transfer(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return true;
    default:
      return false;
  }
}

// The Cloud API's own words, fit to quote.
std::optional<std::string> quoted_service_message(std::string_view body,
                                                  const std::string& api_key) {
  std::optional<std::string> said = parse_error_message(body);
  if (!said) return std::nullopt;
  std::string text = quotable(std::move(*said), api_key, MAX_QUOTED);
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// A refused key: by the Cloud API's reason, or by its words.
bool refuses_key(const std::optional<std::string>& said, std::string_view body) {
  return (said && said->find("API key") != std::string::npos) ||
         parse_error_reason(body) == "keyInvalid";
}

FailureKind status_kind(long status, const std::optional<std::string>& said,
                        std::string_view body) {
  if (is_retryable_status(status)) return FailureKind::overloaded;
  if ((status >= 300 && status <= 399) || status == 401 || status == 403 || status == 404 ||
      status == 405)
    return FailureKind::refusing;
  // A refused key refuses every request, whatever the status says.
  if (status == 400 && refuses_key(said, body)) return FailureKind::refusing;
  return FailureKind::rejected;
}

// The page is searched as it came, case aside; markers are ASCII.
bool contains_ascii_nocase(std::string_view text, std::string_view lower_needle) {
  return ascii_lower(text).find(lower_needle) != std::string::npos;
}

// A Cloud API answer whose reason says a rate limit (waited out like a 429) or a used-up quota
// (no call passes until it resets); nullopt for other reasons.
std::optional<RequestFailure> cloud_limit(const ServiceWords& words, long status,
                                          std::string_view body,
                                          const std::optional<std::string>& said) {
  const std::optional<std::string> reason = parse_error_reason(body);
  if (!reason) return std::nullopt;
  const FailureReason refused{
      FailureCode::refused_saying,
      words.args({said ? *said : scrub_key(*reason, words.api_key), std::to_string(status)})};
  if (*reason == "userRateLimitExceeded" || *reason == "rateLimitExceeded")
    return RequestFailure{with_advice(refused, {FailureCode::wait_a_while}),
                          FailureKind::overloaded, true};
  if (*reason == "dailyLimitExceeded" || *reason == "quotaExceeded")
    return RequestFailure{with_advice(refused, {FailureCode::quota_used_up}),
                          FailureKind::exhausted, false};
  return std::nullopt;
}

}  // namespace

bool is_block_page(long status, std::string_view body, std::string_view location) {
  if (status >= 300 && status <= 399) return location.find("/sorry/") != std::string_view::npos;
  if (status != 429 && status != 403 && status != 503) return false;
  for (std::string_view marker : {"unusual traffic", "automated queries", "captcha", "/sorry/"})
    if (contains_ascii_nocase(body, marker)) return true;
  return false;
}

std::optional<RequestFailure> unreadable_answer(const ServiceWords& words, long status,
                                                std::string_view body) {
  const std::string code = std::to_string(status);
  FailureReason reason;
  if (status < 100 || status > 599) {
    reason = {FailureCode::impossible_status, words.args({code})};
  } else if (status < 200 || status > 299) {
    return std::nullopt;
  } else if (status == 204) {
    reason = {FailureCode::answer_without_content, words.args()};
  } else if (trim_ascii_spaces(body).empty()) {
    reason = {FailureCode::empty_answer, words.args({code})};
  } else if (trim_ascii_spaces(body).front() == '<') {
    reason = {FailureCode::web_page_answer, words.args({code})};
  } else {
    return std::nullopt;
  }
  return RequestFailure{std::move(reason), FailureKind::unreadable, false};
}

std::string ServiceWords::name() const {
  return english_service_name(GOOGLE_SERVICE_NAME, scrub_key(authority, api_key));
}

std::vector<std::string> ServiceWords::args(std::vector<std::string> more) const {
  more.insert(more.begin(), {GOOGLE_SERVICE_NAME, scrub_key(authority, api_key)});
  return more;
}

std::string sentence_start(std::string_view name) {
  std::string out(name);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string scrub_key(std::string text, const std::string& api_key) {
  if (api_key.empty()) return text;
  for (std::size_t at; (at = text.find(api_key)) != std::string::npos;)
    text.replace(at, api_key.size(), "[API key]");
  return text;
}

std::string quotable(std::string text, const std::string& api_key, std::size_t max_bytes) {
  text = scrub_key(std::move(text), api_key);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  if (text.size() > max_bytes) {
    std::size_t cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "...";
  }
  return text;
}

RequestFailure transfer_failure(const ServiceWords& words, CURLcode code,
                                const std::string& message) {
  if (code == CURLE_WRITE_ERROR)
    return {unexpected_answer(words, {FailureCode::answer_too_large}), FailureKind::bad_answer,
            false};
  const bool timed_out = code == CURLE_OPERATION_TIMEDOUT;
  return {{timed_out ? FailureCode::timed_out : FailureCode::unreachable,
           words.args({scrub_key(message, words.api_key)})},
          timed_out ? FailureKind::timed_out : FailureKind::unreachable,
          is_retryable_transfer(code)};
}

namespace {

// The sentence of a refusing answer, before any advice.
FailureReason refusal(const ServiceWords& words, long status, std::string_view location,
                      const std::optional<std::string>& said) {
  const std::string code = std::to_string(status);
  // Redirects are not followed: a service that moves our requests elsewhere (a sign-in or a
  // "sorry" page) is not one the client can talk to, and the target says which.
  if (status >= 300 && status <= 399) {
    if (location.empty()) return {FailureCode::redirected, words.args({code})};
    return {FailureCode::redirected_to,
            words.args({quotable(std::string(location), words.api_key, MAX_QUOTED), code})};
  }
  if (said) return {FailureCode::refused_saying, words.args({*said, code})};
  if (status == 429) return {FailureCode::too_many_requests, words.args({code})};
  if (status == 503) return {FailureCode::unavailable, words.args({code})};
  if (status >= 500) return {FailureCode::server_error, words.args({code})};
  return {FailureCode::refused, words.args({code})};
}

}  // namespace

RequestFailure status_failure(const ServiceWords& words, long status, std::string_view body,
                              std::string_view location,
                              std::optional<std::chrono::seconds> retry_after) {
  const std::optional<std::string> said = quoted_service_message(body, words.api_key);
  if (is_block_page(status, body, location))
    return {{FailureCode::service_blocked, words.args({std::to_string(status)})},
            FailureKind::blocked,
            false};
  // The Cloud API tells its limits apart by reason, whatever their status.
  if (!words.api_key.empty()) {
    if (std::optional<RequestFailure> limit = cloud_limit(words, status, body, said)) return *limit;
  }
  FailureReason reason = refusal(words, status, location, said);
  const FailureKind kind = status_kind(status, said, body);
  if (is_retryable_status(status)) {
    reason = with_advice(
        std::move(reason),
        retry_after && retry_after->count() > 0
            ? FailureReason{FailureCode::wait_seconds, {std::to_string(retry_after->count())}}
            : FailureReason{FailureCode::wait_a_while});
    return {std::move(reason), kind, true};
  }
  if (!words.endpoint_variable.empty() && (status == 404 || status == 405))
    reason =
        with_advice(std::move(reason), {FailureCode::check_address, {words.endpoint_variable}});
  else if (!words.key_variable.empty() && (status == 400 || status == 401 || status == 403) &&
           refuses_key(said, body))
    reason = with_advice(std::move(reason), {FailureCode::check_key, {words.key_variable}});
  return {std::move(reason), kind, false};
}

FailureReason unexpected_answer(const ServiceWords& words, FailureReason wrong) {
  return with_cause({FailureCode::unexpected_answer, words.args()}, std::move(wrong));
}

}  // namespace kotrel::google
