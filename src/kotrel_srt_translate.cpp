// kotrel-srt-translate: translates SRT files from the command line with the window's engine.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "engine/translation_client.hpp"

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto provider = kotrel::make_default_provider();
    kotrel::cli::CliContext context;
    context.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
    return kotrel::cli::run_cli(args, *provider, std::cout, std::cerr, context);
  } catch (const std::exception& e) {
    std::cerr << kotrel::cli::PROGRAM_NAME << ": " << e.what() << '\n';
  } catch (...) {
    std::cerr << kotrel::cli::PROGRAM_NAME << ": unexpected failure\n";
  }
  return kotrel::cli::EXIT_JOB_FAILED;
}
