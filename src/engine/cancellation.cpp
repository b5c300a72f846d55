#include "engine/cancellation.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kotrel {

void throw_if_stopped(const std::stop_token& stop) {
  if (stop.stop_requested()) throw Cancelled();
}

void sleep_or_cancel(std::chrono::milliseconds duration, const std::stop_token& stop) {
  throw_if_stopped(stop);
  if (duration.count() <= 0) return;
  if (!stop.stop_possible()) {
    std::this_thread::sleep_for(duration);
    return;
  }
  // condition_variable_any wakes on the stop request itself, not at the next poll.
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  woken.wait_for(lock, stop, duration, [] { return false; });
  throw_if_stopped(stop);
}

}  // namespace kotrel
