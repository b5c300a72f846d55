// Stopping an operation from outside: the checks that turn a stop request into Cancelled, and a
// pause that ends early when a stop is requested.
#pragma once

#include <chrono>
#include <stop_token>

#include "platform/cancelled.hpp"

namespace kotrel {

// Throws Cancelled when a stop has been requested.
void throw_if_stopped(const std::stop_token& stop);

// Waits for `duration`, or less when a stop is requested meanwhile (then throws Cancelled).
void sleep_or_cancel(std::chrono::milliseconds duration, const std::stop_token& stop);

}  // namespace kotrel
