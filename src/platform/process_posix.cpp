#include <unistd.h>

#include "platform/process.hpp"

namespace kotrel::platform {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool standard_error_is_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

Utf8ConsoleOutput::Utf8ConsoleOutput() = default;
Utf8ConsoleOutput::~Utf8ConsoleOutput() = default;

}  // namespace kotrel::platform
