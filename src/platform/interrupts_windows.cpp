#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <mutex>

#include "platform/interrupts.hpp"

namespace kotrel::platform {

// Windows sends no signal for a write past a size limit or into a closed pipe: the write itself
// fails, and the program reports that as it reports any failed write.
void ignore_signals_of_failed_writes() {}

// The system calls the handler on a thread of its own, so the stop request may take locks as it
// does on POSIX. Ctrl-C counts as SIGINT; Ctrl-Break, closing the console, logging off and shutting
// down count as SIGTERM.
struct InterruptWatcher::State {
  static std::mutex mutex;
  static InterruptWatcher* watcher;  // the live watcher, guarded by `mutex`

  static BOOL WINAPI on_console_event(DWORD event) {
    const int sig = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    {
      const std::lock_guard lock(mutex);
      if (!watcher) return FALSE;
      int expected = 0;
      if (!watcher->signal_.compare_exchange_strong(expected, sig)) {
        std::_Exit(128 + sig);  // asked twice: the user wants out now
      }
      watcher->source_.request_stop();
    }
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;  // the process goes on
    // After the other events the system ends the process as soon as this returns, or a few
    // seconds later at most. Waiting here gives the job that time to stop and clean up; when the
    // program ends first, this thread ends with it.
    ::Sleep(INFINITE);
    return TRUE;
  }
};

std::mutex InterruptWatcher::State::mutex;
InterruptWatcher* InterruptWatcher::State::watcher = nullptr;

InterruptWatcher::InterruptWatcher() {
  {
    const std::lock_guard lock(State::mutex);
    State::watcher = this;
  }
  ::SetConsoleCtrlHandler(&State::on_console_event, TRUE);
}

InterruptWatcher::~InterruptWatcher() {
  ::SetConsoleCtrlHandler(&State::on_console_event, FALSE);
  const std::lock_guard lock(State::mutex);
  State::watcher = nullptr;
}

}  // namespace kotrel::platform
