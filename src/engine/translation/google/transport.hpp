// Requests to Google's translation service over HTTP(S) with libcurl: one connection kept for
// all of a client's requests, retries of what may pass, failures that never carry the API key,
// and an early end to any wait or transfer once a stop is requested.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "engine/translation/google/attempt_limits.hpp"
#include "engine/translation/google/failure_description.hpp"
#include "engine/translation/google/wire_format.hpp"

namespace kotrel::google {

struct BaseUrl {
  std::string url;        // as given, without trailing slashes
  bool loopback = false;  // the host is this machine
  bool google = false;    // the host is one of Google's (google.com, googleapis.com)
  std::string authority;  // host and port as messages show them: "127.0.0.1:8080", "[::1]"
};
// An http:// or https:// URL with a host and neither query nor fragment; nullopt otherwise.
std::optional<BaseUrl> check_base_url(const std::string& url);

// A URL as the user may see it: without a password and without the API key.
std::string url_for_display(const std::string& url, const std::string& api_key);

struct TransportOptions : AttemptLimits {
  // Sent in the X-Goog-Api-Key header of every request when not empty; never in a description.
  std::string api_key;
  // Ignore any proxy from the environment.
  bool no_proxy = false;
  // How failures name the service, and their advice (words.api_key is set from api_key).
  ServiceWords words;
};

// One attempt at a request and what came of it.
struct Attempt {
  long status = 0;  // the HTTP status; 0 when no answer came
  std::string body;
  std::optional<RequestFailure> failure;  // nullopt for a 2xx answer
  std::optional<std::chrono::seconds> retry_after;
  std::chrono::milliseconds elapsed{0};
};

class Transport {
 public:
  // Once `stop` is requested, send() ends early, mid-transfer or mid-wait, with Cancelled.
  Transport(TransportOptions options, std::stop_token stop);
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Sends a request, retrying what may pass, and returns the body of a 2xx answer. Throws
  // Failure with the failure's kind, or Cancelled.
  // Without retries: one attempt only.
  std::string send(const HttpRequest& request, bool with_retries = true);

  // Sends a request once, without retries, and returns whatever came of it. Throws Cancelled.
  Attempt try_once(const HttpRequest& request);

  // How many answers said "too many requests" (HTTP 429) so far.
  std::size_t rate_limited_answers() const;

  const ServiceWords& words() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kotrel::google
