// The limits of a request's attempts, shared by the client's options and its transport's.
#pragma once

#include <chrono>
#include <functional>

namespace kotrel::google {

// How long one attempt at a request may take, and how failed attempts are retried.
struct AttemptLimits {
  std::chrono::milliseconds connect_timeout{10'000};
  // The whole of one attempt, connection included.
  std::chrono::milliseconds request_timeout{30'000};
  // Retries after a rate limit, a server error, a timeout or a dropped connection; the n-th retry
  // waits first_retry_delay * 2^(n-1), or the answer's Retry-After. A Retry-After above
  // max_retry_after ends the call at once, as does a retry that would bring the waits of one
  // call above max_retry_wait; a second timed-out attempt ends it too, each having waited a
  // whole request_timeout.
  int max_retries = 3;
  std::chrono::milliseconds first_retry_delay{1'000};
  std::chrono::milliseconds max_retry_after{30'000};
  std::chrono::milliseconds max_retry_wait{30'000};
  // How to wait between attempts; empty: a wait that ends early on a stop request.
  std::function<void(std::chrono::milliseconds)> sleep;
};

}  // namespace kotrel::google
