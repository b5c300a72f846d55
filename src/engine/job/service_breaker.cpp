/*
 * Keeps a run of service failures that latches: once tripped, neither recording method changes
 * anything.
 */
#include "engine/job/service_breaker.hpp"

#include <algorithm>

namespace kotrel {

// A limit below 1 becomes 1, so the first counted failure trips.
ServiceBreaker::ServiceBreaker(int failures_to_stop)
    : failures_to_stop_(std::max(1, failures_to_stop)) {}

void ServiceBreaker::record_success() {
  if (!tripped_) in_a_row_ = 0;
}

bool ServiceBreaker::record_failure(FailureKind kind, const std::string& description) {
  if (tripped_ || !is_service_failure(kind)) return false;
  last_failure_ = description;
  if (++in_a_row_ >= failures_to_stop_ || kind == FailureKind::exhausted) tripped_ = true;
  return tripped_;
}

}  // namespace kotrel
