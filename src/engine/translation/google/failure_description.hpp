// What a failed request to the translation service means: a failure that names the service and
// never shows the API key, whether another attempt may pass, and what it says about the service
// (a FailureKind, which the job's breaker reads).
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/translation/translation_client.hpp"

namespace kotrel::google {

inline constexpr const char* GOOGLE_SERVICE_NAME = "Google Translate";

// How failures speak of the service, and the advice they add.
struct ServiceWords {
  // The server's address ("127.0.0.1:8080") for a server of the user's; empty for Google's.
  std::string authority;
  // The variable that holds the address the user set, named in the advice after a 404 or 405
  // answer; empty when the address is Google's own.
  std::string endpoint_variable;
  // The variable that holds the API key in use, named in the advice after a refused key; empty
  // without a key.
  std::string key_variable;
  // Replaced by "[API key]" wherever the service or libcurl puts it in a failure.
  std::string api_key;

  // "Google Translate", or "the translation server at 127.0.0.1:8080": the service in English.
  std::string name() const;
  // The arguments that name the service in a failure (FailureCode), then `more`.
  std::vector<std::string> args(std::vector<std::string> more = {}) const;
};

// A failed request.
struct RequestFailure {
  FailureReason reason;
  FailureKind kind = FailureKind::other;
  // Another attempt at the same request may pass.
  bool retryable = false;
};

// The name with its first letter capitalised, to start a sentence with.
std::string sentence_start(std::string_view name);

// `text` with every occurrence of `api_key` replaced by "[API key]".
std::string scrub_key(std::string text, const std::string& api_key);

// Outside text made fit to quote to the user: the key scrubbed first (so no cut can leave a part
// of it), control characters made blanks, cut to `max_bytes` on a character boundary with "...".
std::string quotable(std::string text, const std::string& api_key, std::size_t max_bytes);

// A transfer that ended without a usable answer (libcurl's code and message).
RequestFailure transfer_failure(const ServiceWords& words, CURLcode code,
                                const std::string& message);

// Google's answer to a network it blocks: a 429, 403 or 503 whose page speaks of unusual traffic,
// automated queries or a CAPTCHA, or a redirect to its /sorry/ page. Such a block lasts minutes to
// hours: it is not retried.
bool is_block_page(long status, std::string_view body, std::string_view location);

// An answer with a 2xx status that cannot be an answer of the service (a 204, an empty body, a web
// page), or a status outside 100-599: what a captive portal or a proxy in the way sends. nullopt
// for anything else.
std::optional<RequestFailure> unreadable_answer(const ServiceWords& words, long status,
                                                std::string_view body);

// An answer whose status is not 2xx: `location` is its Location header (a redirect's target),
// `retry_after` its Retry-After.
RequestFailure status_failure(const ServiceWords& words, long status, std::string_view body,
                              std::string_view location,
                              std::optional<std::chrono::seconds> retry_after);

// "Unexpected answer from <service>: <what is wrong>.": `wrong` is a code of what is wrong with an
// answer (FailureCode::answer_too_large ...).
FailureReason unexpected_answer(const ServiceWords& words, FailureReason wrong);

}  // namespace kotrel::google
