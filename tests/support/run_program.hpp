// Runs a helper program built beside the test executable, so a test can see what a process
// makes of the command line it is started with.
#pragma once

#include <string>
#include <vector>

namespace kotrel::test {

// Starts `name` (".exe" added on Windows) from the test executable's folder with `arguments`
// (UTF-8; none may hold a double quote), inheriting this process's environment, waits for it and
// returns its exit code (-1 when it could not be started).
int run_sibling_program(const std::string& name, const std::vector<std::string>& arguments);

// What the helper programs write their findings to: the file named by this variable.
inline constexpr const char* HELPER_OUTPUT_ENV = "KOTREL_TEST_HELPER_OUTPUT";

}  // namespace kotrel::test
