// Requests to Google's translation service over HTTP(S) with libcurl: one connection kept for
// all of a client's requests, retries of what may pass, failure descriptions that never carry
// the API key, and an early end to any wait or transfer once a stop is requested.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "engine/google/wire_format.hpp"

namespace kotrel::google {

struct BaseUrl {
  std::string url;        // as given, without trailing slashes
  bool loopback = false;  // the host is this machine
};
// An http:// or https:// URL with a host and neither query nor fragment; nullopt otherwise.
std::optional<BaseUrl> check_base_url(const std::string& url);

struct TransportOptions {
  // Sent in the X-Goog-Api-Key header of every request when not empty; never in a description.
  std::string api_key;
  // Ignore any proxy from the environment.
  bool no_proxy = false;
  std::chrono::milliseconds connect_timeout{10'000};
  // The whole of one attempt, connection included.
  std::chrono::milliseconds request_timeout{30'000};
  // Retries after a rate limit, a server error, a timeout or a dropped connection; the n-th retry
  // waits first_retry_delay * 2^(n-1), or the answer's Retry-After capped at max_retry_after.
  int max_retries = 3;
  std::chrono::milliseconds first_retry_delay{1'000};
  std::chrono::milliseconds max_retry_after{30'000};
  // How to wait between attempts; empty: a wait that ends early on a stop request.
  std::function<void(std::chrono::milliseconds)> sleep;
  // Sentences added to the description of a 404 or 405 answer, and of a refused API key.
  std::string endpoint_hint;
  std::string key_hint;
};

class Transport {
 public:
  // Once `stop` is requested, send() ends early, mid-transfer or mid-wait, with Cancelled.
  Transport(TransportOptions options, std::stop_token stop);
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Sends a request, retrying what may pass, and returns the body of a 2xx answer. Throws
  // TranslationError with a description for the user, or Cancelled.
  std::string send(const HttpRequest& request);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kotrel::google
