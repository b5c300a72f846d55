/*
 * Answers questions about the process through POSIX descriptor calls. The guard records a missing
 * standard output in a flag before it fills the gap, since afterwards descriptor 1 looks open; the
 * later query reads only that flag.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/process.hpp"

namespace kotrel::platform {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  // `argc` may be 0, and then `argv + 1` would lie past `argv + argc`.
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

namespace {
std::atomic<bool> stdout_closed{false};
}  // namespace

void guard_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // Only EBADF means closed; after any other failure the descriptor is left alone.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) stdout_closed = true;
    // The lowest free number: this one, since those below it are open by now.
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool standard_output_was_closed() {
  return stdout_closed;
}

bool standard_error_is_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

bool standard_output_is_terminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

Utf8ConsoleOutput::Utf8ConsoleOutput() = default;
Utf8ConsoleOutput::~Utf8ConsoleOutput() = default;

}  // namespace kotrel::platform
