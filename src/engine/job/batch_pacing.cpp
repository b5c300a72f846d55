#include "engine/job/batch_pacing.hpp"

#include <algorithm>

namespace kotrel {

bool BatchPacing::after_batch(std::size_t rate_limited_answers) {
  if (rate_limited_answers <= seen_) return false;
  seen_ = rate_limited_answers;
  // Never shorter than the pause the job was given, even when that is above the cap.
  const auto doubled = std::min(std::max(pause_, MIN_PAUSE_TO_DOUBLE) * 2, MAX_RATE_LIMITED_PAUSE);
  if (doubled <= pause_) return false;
  pause_ = doubled;
  return true;
}

}  // namespace kotrel
