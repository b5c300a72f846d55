// Ends a job's calls to a translation service that is down or refusing it: once enough calls in a
// row have failed in a way that says so (no answer, too many requests, server errors, a refused
// key or address, unreadable answers), or once the client says that every way to the service is
// blocked or down, the job sends nothing more and keeps the remaining cues untranslated.
#pragma once

#include <string>

#include "engine/failure_reason.hpp"

namespace kotrel {

// Calls for different texts, failed in a row with no success between them. A failure of one text
// alone must not cost the file: each counted call has been retried by the client, which also
// moves on to its next way to the service by itself, so a handful in a row is a service that is
// not coming back within the job.
inline constexpr int SERVICE_FAILURES_TO_STOP = 5;

class ServiceBreaker {
 public:
  explicit ServiceBreaker(int failures_to_stop = SERVICE_FAILURES_TO_STOP);

  // True once the service is given up: no more calls for the rest of the job.
  bool tripped() const { return tripped_; }

  // A call that got its answer: the count starts again.
  void record_success();
  // A failed call. Only failures that speak of the service itself count; a text the service
  // refused or an answer of unknown shape neither count nor start the count again; a client with
  // no way left to the service (FailureKind::exhausted) trips the breaker at once. Returns true
  // when this failure trips the breaker.
  bool record_failure(FailureKind kind, const std::string& description);

  int failures_in_a_row() const { return in_a_row_; }
  // The description of the last counted failure.
  const std::string& last_failure() const { return last_failure_; }

 private:
  int failures_to_stop_;
  int in_a_row_ = 0;
  bool tripped_ = false;
  std::string last_failure_;
};

}  // namespace kotrel
