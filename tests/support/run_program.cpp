/*
 * Starts a program that lies in the running executable's own folder, waits for it and hands back
 * its exit code. One body does this with CreateProcessW, the other with fork and execv. Both find
 * the folder through the executable itself, so the working directory plays no part, and both wait
 * without a time limit.
 */
#include "support/run_program.hpp"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text.hpp"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kotrel::test {

#ifdef _WIN32
int run_sibling_program(const std::string& name, const std::vector<std::string>& arguments) {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const std::filesystem::path program =
      std::filesystem::path(self).parent_path() / platform::utf8_to_wide(name + ".exe");
  // The wide command line, as Explorer's "Open With" builds it: each part in double quotes.
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  // The quotes keep an argument with blanks in one piece; nothing inside them is escaped.
  for (const std::string& argument : arguments)
    command_line += L" \"" + platform::utf8_to_wide(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
    return -1;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
#else
int run_sibling_program(const std::string& name, const std::vector<std::string>& arguments) {
  const std::string program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  // execv returns only on failure; _exit then ends the child without running exit handlers or
  // flushing stream buffers copied from the parent.
  if (pid == 0) {
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  // A child ended by a signal has no exit code and counts as -1.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
#endif

}  // namespace kotrel::test
