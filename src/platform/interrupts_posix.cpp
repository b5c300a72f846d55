#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/interrupts.hpp"

namespace kotrel::platform {

namespace {

sigset_t interrupt_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void ignore_signals_of_failed_writes() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// The signals stay blocked in every thread and are taken synchronously here, so nothing runs in
// signal-handler context and the stop request may take locks.
struct InterruptWatcher::State {
  std::jthread thread;
};

InterruptWatcher::InterruptWatcher() {
  const sigset_t set = interrupt_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  state_ = std::make_unique<State>();
  state_->thread = std::jthread([this, set](std::stop_token end) {
    const timespec poll{0, 100'000'000};  // how soon the watcher notices that it should end
    while (!end.stop_requested()) {
      const int sig = sigtimedwait(&set, nullptr, &poll);
      if (sig <= 0) continue;  // timeout or EINTR
      int expected = 0;
      if (signal_.compare_exchange_strong(expected, sig)) {
        source_.request_stop();
      } else {
        std::_Exit(128 + sig);  // asked twice: the user wants out now
      }
    }
  });
}

InterruptWatcher::~InterruptWatcher() {
  state_.reset();  // joins
}

}  // namespace kotrel::platform
