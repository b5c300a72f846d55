// The command-line arguments as a started program reads them: each whole, in UTF-8, also for a
// file named outside the system's ANSI code page (which Windows' narrow argv cannot hold).
#include <gtest/gtest.h>

#include "platform/process.hpp"
#include "support/run_program.hpp"
#include "support/scoped_variable.hpp"
#include "support/temp_dir.hpp"

namespace kotrel {
namespace {

TEST(CommandLineArguments, ArriveWholeInUtf8) {
  test::TempDir dir;
  const std::string output = dir.file("arguments.txt");
  const test::ScopedVariable variable(test::HELPER_OUTPUT_ENV, output);
  const std::vector<std::string> arguments = {"Phụ đề tiếng Việt.srt", "字幕 文件.srt", "--lang",
                                              "vi", "C:\\Người dùng\\phim.srt"};
  ASSERT_EQ(test::run_sibling_program("echo_arguments", arguments), 0);
  std::string expected;
  for (const std::string& argument : arguments) expected += argument + "\n";
  EXPECT_EQ(dir.read(output), expected);
}

}  // namespace
}  // namespace kotrel
