// Facts about the running process that each system gives in its own way.
#pragma once

#include <string>
#include <vector>

namespace kotrel::platform {

// The command-line arguments after the program name, as UTF-8. On Windows they are taken from
// the wide command line, since `argv` holds them in the ANSI code page.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// Opens each of the standard descriptors 0-2 that the program was started without on the null
// device, so that no file, socket or pipe opened later takes its number (and receives what is
// meant for standard output). Call first in main, before any thread exists. On Windows, where
// handles are not numbered that way, it only notes which were missing.
void guard_standard_descriptors();
// Whether standard output was missing when guard_standard_descriptors ran: a result written
// there would be lost.
bool standard_output_was_closed();

// Whether standard error, or standard output, is a terminal (a console on Windows).
bool standard_error_is_terminal();
bool standard_output_is_terminal();

// While it lives, UTF-8 written to the console shows as the characters it encodes (Windows sets
// the console's output code page and restores it; elsewhere terminals take UTF-8 already).
class Utf8ConsoleOutput {
 public:
  Utf8ConsoleOutput();
  ~Utf8ConsoleOutput();
  Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
  Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

 private:
  [[maybe_unused]] unsigned previous_code_page_ = 0;  // what Windows had; unused elsewhere
};

}  // namespace kotrel::platform
