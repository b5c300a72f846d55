// Stopping a job from outside: the error that unwinds a cancelled operation, and a pause that
// ends early when a stop is requested.
#pragma once

#include <chrono>
#include <stdexcept>
#include <stop_token>

namespace kotrel {

// Thrown where a stop request is noticed; the job turns it into its "cancelled" outcome. Not a
// TranslationError, so no caller mistakes it for a failed request and tries again.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("The job was cancelled.") {}
};

// Throws Cancelled when a stop has been requested.
void throw_if_stopped(const std::stop_token& stop);

// Waits for `duration`, or less when a stop is requested meanwhile (then throws Cancelled).
void sleep_or_cancel(std::chrono::milliseconds duration, const std::stop_token& stop);

}  // namespace kotrel
