// The pause after each batch of a job: as the job was given it until the service says "too many
// requests" (HTTP 429); from then on doubled after each batch that met such an answer, up to
// MAX_RATE_LIMITED_PAUSE, for the rest of the job.
#pragma once

#include <chrono>
#include <cstddef>

namespace kotrel {

inline constexpr std::chrono::milliseconds MAX_RATE_LIMITED_PAUSE{5'000};
// What a pause shorter than this (a job run without pauses) doubles from.
inline constexpr std::chrono::milliseconds MIN_PAUSE_TO_DOUBLE{300};

class BatchPacing {
 public:
  explicit BatchPacing(std::chrono::milliseconds pause) : pause_(pause) {}

  std::chrono::milliseconds pause() const { return pause_; }

  // Called after each batch with the client's count of rate-limited answers so far. Returns true
  // when the pause grew because of answers since the last call.
  bool after_batch(std::size_t rate_limited_answers);

 private:
  std::chrono::milliseconds pause_;
  std::size_t seen_ = 0;
};

}  // namespace kotrel
