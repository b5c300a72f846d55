// Helper program: reads its command line as the window program does and writes the file it would
// open (UTF-8, one line each) to the file named by KOTREL_TEST_HELPER_OUTPUT.
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "support/run_program.hpp"
#include "ui/start_arguments.hpp"

int main(int argc, char** argv) {
  const auto output = kotrel::platform::environment_variable(kotrel::test::HELPER_OUTPUT_ENV);
  if (!output) return 2;
  const kotrel::StartArguments start = kotrel::read_start_arguments(argc, argv);
  kotrel::platform::replace_file(*output, {start.files.join(QStringLiteral("\n")).toStdString() + "\n"});
  return 0;
}
