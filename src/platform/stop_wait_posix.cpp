#include "platform/stop_wait_posix.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace kotrel::platform {

WaitResult wait_for_descriptor(int fd, short events, const std::stop_token& stop, int timeout_ms) {
  if (stop.stop_requested()) return WaitResult::stopped;
  pollfd fds[2] = {{fd, events, 0}, {-1, POLLIN, 0}};
  // Most waits end at once (data already there, room in the pipe): no eventfd for those.
  if (::poll(fds, 1, 0) > 0) return WaitResult::ready;
  if (timeout_ms == 0) return WaitResult::timed_out;
  int wake = -1;
  if (stop.stop_possible()) {
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    fds[1].fd = wake;  // without one (out of descriptors) the wait just cannot be stopped
  }
  int result = 0;
  {
    // Runs at once in this thread when the stop came meanwhile, so no request is missed.
    std::stop_callback on_stop(stop, [wake] {
      if (wake < 0) return;
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    });
    do {
      result = ::poll(fds, 2, timeout_ms);
    } while (result < 0 && errno == EINTR);
  }
  if (wake >= 0) ::close(wake);
  if (stop.stop_requested()) return WaitResult::stopped;
  if (result == 0) return WaitResult::timed_out;
  return WaitResult::ready;
}

}  // namespace kotrel::platform
