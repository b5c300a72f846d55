#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/interrupts.hpp"
#include "platform/stop_wait_posix.hpp"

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

// The signals stay blocked in every thread and are taken synchronously here, through a signalfd,
// so nothing runs in signal-handler context and the stop request may take locks. The watcher
// sleeps until a signal comes or it is told to end; the process never waits on it at exit.
struct InterruptWatcher::State {
  int signal_fd = -1;
  std::jthread thread;
  ~State() {
    if (thread.joinable()) {
      thread.request_stop();  // wakes the wait at once
      thread.join();
    }
    if (signal_fd >= 0) ::close(signal_fd);
  }
};

InterruptWatcher::InterruptWatcher() {
  const sigset_t set = interrupt_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  state_ = std::make_unique<State>();
  state_->signal_fd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (state_->signal_fd < 0) {
    // No descriptor to spare: the signals keep their default action and end the process.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return;
  }
  state_->thread = std::jthread([this, fd = state_->signal_fd](std::stop_token end) {
    while (wait_for_descriptor(fd, POLLIN, end) == WaitResult::ready) {
      signalfd_siginfo info{};
      if (::read(fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
      const int sig = static_cast<int>(info.ssi_signo);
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
  state_.reset();  // wakes the watcher and joins it
}

}  // namespace kotrel::platform
