// Helper program: writes the command-line arguments it was given, as the platform layer reads
// them, one a line, to the file named by KOTREL_TEST_HELPER_OUTPUT.
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "support/run_program.hpp"

int main(int argc, char** argv) {
  const auto output = kotrel::platform::environment_variable(kotrel::test::HELPER_OUTPUT_ENV);
  if (!output) return 2;
  std::vector<std::string> lines;
  for (const std::string& argument : kotrel::platform::command_line_arguments(argc, argv))
    lines.push_back(argument + "\n");
  kotrel::platform::replace_file(*output, lines);
  return 0;
}
