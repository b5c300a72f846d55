// kotrel-srt-translate: translates SRT files from the command line with the window's engine.
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "engine/translation/translation_client.hpp"
#include "memory/memory_client.hpp"
#include "platform/interrupts.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
  try {
    // First: a descriptor 0-2 the program was started without is taken by /dev/null, so that no
    // socket or file opened later gets the number and with it the result meant for the user.
    kotrel::platform::guard_standard_descriptors();
    // A result for a standard output that was closed is lost: its writes fail, and so the run.
    if (kotrel::platform::standard_output_was_closed()) std::cout.setstate(std::ios::badbit);
    // Before any thread exists: Ctrl-C and SIGTERM stop the running job cleanly.
    kotrel::platform::ignore_signals_of_failed_writes();
    kotrel::platform::InterruptWatcher interrupts;
    const kotrel::platform::Utf8ConsoleOutput utf8_console;
    const std::vector<std::string> args = kotrel::platform::command_line_arguments(argc, argv);
    std::shared_ptr<const kotrel::TranslationClientProvider> provider =
        kotrel::make_default_provider();
    kotrel::cli::CliContext context;
    context.memory_provider = kotrel::memory::with_translation_memory(
        provider, kotrel::memory::memory_location_from_environment());
    context.err_is_terminal = kotrel::platform::standard_error_is_terminal();
    context.out_is_terminal = kotrel::platform::standard_output_is_terminal();
    context.stop = interrupts.token();
    const int status = kotrel::cli::run_cli(args, *provider, std::cout, std::cerr, context);
    if (status == kotrel::cli::EXIT_INTERRUPTED && interrupts.signal_number() > 0)
      return 128 + interrupts.signal_number();
    return status;
  } catch (const std::exception& e) {
    std::cerr << kotrel::cli::PROGRAM_NAME << ": " << e.what() << '\n';
  } catch (...) {
    std::cerr << kotrel::cli::PROGRAM_NAME << ": unexpected failure\n";
  }
  return kotrel::cli::EXIT_JOB_FAILED;
}
