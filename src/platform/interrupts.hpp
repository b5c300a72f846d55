// Turning the user's interrupt (Ctrl-C, SIGINT) and a termination request (SIGTERM; on Windows
// Ctrl-Break or closing the console) into a stop request that a running job honours, instead of
// killing the process half-way through a write.
#pragma once

#include <atomic>
#include <memory>
#include <stop_token>

namespace kotrel::platform {

// A write past the file-size limit (ulimit -f) or into a closed pipe (a log piped into `head`)
// fails with an error the program reports and cleans up after, instead of killing the process
// half-way: call once at start.
void ignore_signals_of_failed_writes();

class InterruptWatcher {
 public:
  // Must be created before any other thread is started, so every thread inherits the blocked
  // signals and only the watcher receives them. A second interrupt ends the process at once.
  // One watcher at a time per process.
  InterruptWatcher();
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  // Requested when the first interrupt arrives.
  std::stop_token token() const noexcept { return source_.get_token(); }
  // The signal that arrived first (SIGINT or SIGTERM, the numbers of <csignal>), or 0.
  int signal_number() const noexcept { return signal_.load(); }

 private:
  struct State;
  std::stop_source source_;
  std::atomic<int> signal_{0};
  std::unique_ptr<State> state_;
};

}  // namespace kotrel::platform
