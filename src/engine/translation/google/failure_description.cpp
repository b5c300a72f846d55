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
std::optional<Failure> cloud_limit(const ServiceWords& words, long status, std::string_view body,
                                   const std::optional<std::string>& said) {
  const std::optional<std::string> reason = parse_error_reason(body);
  if (!reason) return std::nullopt;
  const std::string code = "(HTTP " + std::to_string(status) + ")";
  const std::string refused =
      sentence_start(words.name) + " refused the request: " + said.value_or(*reason) + " " + code;
  if (*reason == "userRateLimitExceeded" || *reason == "rateLimitExceeded")
    return Failure{scrub_key(refused + ". Wait a while and try again.", words.api_key),
                   FailureKind::overloaded, true};
  if (*reason == "dailyLimitExceeded" || *reason == "quotaExceeded")
    return Failure{
        scrub_key(refused + ". The API key's quota is used up: try again once it resets, or "
                            "raise it in the Google Cloud console.",
                  words.api_key),
        FailureKind::exhausted, false,
        CodedFailure(FailureCode::quota_used_up, {words.authority, std::to_string(status)})};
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

std::optional<Failure> unreadable_answer(const ServiceWords& words, long status,
                                         std::string_view body) {
  std::string what;
  if (status < 100 || status > 599) {
    what = "an answer with the impossible status " + std::to_string(status);
  } else if (status < 200 || status > 299) {
    return std::nullopt;
  } else if (status == 204) {
    what = "an answer without content (HTTP 204)";
  } else if (trim_ascii_spaces(body).empty()) {
    what = "an empty answer (HTTP " + std::to_string(status) + ")";
  } else if (trim_ascii_spaces(body).front() == '<') {
    what = "a web page instead of a translation (HTTP " + std::to_string(status) + ")";
  } else {
    return std::nullopt;
  }
  return Failure{scrub_key(sentence_start(words.name) + " sent " + what +
                               "; a sign-in page or a proxy may be in the way.",
                           words.api_key),
                 FailureKind::unreadable, false};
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

Failure transfer_failure(const ServiceWords& words, CURLcode code, const std::string& message) {
  if (code == CURLE_WRITE_ERROR)
    return {unexpected_answer(words, "the answer is too large"), FailureKind::bad_answer, false};
  const bool timed_out = code == CURLE_OPERATION_TIMEDOUT;
  return {scrub_key("Could not reach " + words.name + ": " + message, words.api_key),
          timed_out ? FailureKind::timed_out : FailureKind::unreachable,
          is_retryable_transfer(code),
          CodedFailure(timed_out ? FailureCode::timed_out : FailureCode::unreachable,
                       {words.authority, scrub_key(message, words.api_key)})};
}

Failure status_failure(const ServiceWords& words, long status, std::string_view body,
                       std::string_view location, std::optional<std::chrono::seconds> retry_after) {
  const std::string code = "(HTTP " + std::to_string(status) + ")";
  const std::string name = sentence_start(words.name);
  const std::optional<std::string> said = quoted_service_message(body, words.api_key);
  if (is_block_page(status, body, location))
    return {sentence_start(words.name) + " is blocking requests from this network " + code +
                ": it answered with its unusual-traffic page.",
            FailureKind::blocked, false,
            CodedFailure(FailureCode::service_blocked, {words.authority, std::to_string(status)})};
  // The Cloud API tells its limits apart by reason, whatever their status.
  if (!words.api_key.empty()) {
    if (std::optional<Failure> limit = cloud_limit(words, status, body, said)) return *limit;
  }
  std::string text;
  if (status >= 300 && status <= 399) {
    // Redirects are not followed: a service that moves our requests elsewhere (a sign-in or a
    // "sorry" page) is not one the client can talk to, and the target says which.
    text = name + " redirected the request";
    if (!location.empty())
      text += " to " + quotable(std::string(location), words.api_key, MAX_QUOTED);
    text += " " + code + ".";
  } else if (said) {
    text = name + " refused the request: " + *said + " " + code + ".";
  } else if (status == 429) {
    text = name + " refused the request: too many requests " + code + ".";
  } else if (status == 503) {
    text = name + " is unavailable or limiting requests " + code + ".";
  } else if (status >= 500) {
    text = name + " failed with a server error " + code + ".";
  } else {
    text = name + " refused the request " + code + ".";
  }
  if (is_retryable_status(status)) {
    text += retry_after && retry_after->count() > 0
                ? " Wait " + std::to_string(retry_after->count()) + " seconds and try again."
                : " Wait a while and try again.";
  } else if (!words.endpoint_hint.empty() && (status == 404 || status == 405)) {
    text += " " + words.endpoint_hint;
  } else if (!words.key_hint.empty() && (status == 400 || status == 401 || status == 403) &&
             refuses_key(said, body)) {
    text += " " + words.key_hint;
    return {scrub_key(std::move(text), words.api_key), status_kind(status, said, body), false,
            CodedFailure(FailureCode::key_refused,
                         {words.authority, std::to_string(status), words.key_variable})};
  }
  return {scrub_key(std::move(text), words.api_key), status_kind(status, said, body),
          is_retryable_status(status)};
}

std::string unexpected_answer(const ServiceWords& words, std::string_view reason) {
  return "Unexpected answer from " + words.name + ": " + std::string(reason) + ".";
}

}  // namespace kotrel::google
