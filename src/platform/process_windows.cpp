/*
 * Answers the same questions through Win32 and the CRT. The guard has to run before the query
 * about a missing standard output, which says false until then.
 */
#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/process.hpp"
#include "platform/wide_text.hpp"

namespace kotrel::platform {

std::vector<std::string> command_line_arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  // A failed split looks to the caller like a command line without arguments.
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(wide_to_utf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

namespace {
bool stdout_missing = false;
}  // namespace

void guard_standard_descriptors() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  // Null means the process has no such handle, INVALID_HANDLE_VALUE that the call failed.
  stdout_missing = out == nullptr || out == INVALID_HANDLE_VALUE;
}

bool standard_output_was_closed() {
  return stdout_missing;
}

bool standard_error_is_terminal() {
  return ::_isatty(::_fileno(stderr)) != 0;
}

bool standard_output_is_terminal() {
  return ::_isatty(::_fileno(stdout)) != 0;
}

Utf8ConsoleOutput::Utf8ConsoleOutput() : previous_code_page_(::GetConsoleOutputCP()) {
  // GetConsoleOutputCP gives 0 on failure, so here and in the destructor 0 means there is nothing
  // to restore.
  if (previous_code_page_ != 0) ::SetConsoleOutputCP(CP_UTF8);
}

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
  if (previous_code_page_ != 0) ::SetConsoleOutputCP(previous_code_page_);
}

}  // namespace kotrel::platform
