// Reading and replacing whole files through the platform layer, with names in Vietnamese and
// Chinese, and the failures a user can cause.
#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/paths.hpp"
#include "support/temp_dir.hpp"

namespace kotrel::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The names in a folder as UTF-8.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(to_fs_path(folder))) {
    names.push_back(to_utf8(entry.path().filename()));
  }
  return names;
}

const std::string VIETNAMESE = "Phụ đề tiếng Việt";
const std::string CHINESE = "中文字幕";
// The same words on every system.
const std::string FOLDER_REASON = std::make_error_code(std::errc::is_a_directory).message();

TEST(ReplaceFile, CreatesAndReplacesFilesWithNonAsciiNames) {
  TempDir dir;
  const std::string folder = dir.file(VIETNAMESE);
  fs::create_directory(to_fs_path(folder));
  const std::string path = join_path(folder, CHINESE + " phim_vi.srt");

  replace_file(path, {"1\r\n", "", "Xin chào \xE4\xBD\xA0\xE5\xA5\xBD\r\n"});
  EXPECT_EQ(read_file(path), "1\r\nXin chào \xE4\xBD\xA0\xE5\xA5\xBD\r\n");

  replace_file(path, {"shorter"});
  EXPECT_EQ(read_file(path), "shorter");
  replace_file(path, {});
  EXPECT_EQ(read_file(path), "");
  // The system lists the name as it was given, and no temporary file is left beside it.
  EXPECT_EQ(names_in(folder), std::vector<std::string>{CHINESE + " phim_vi.srt"});
}

TEST(ReplaceFile, FailuresLeaveWhatStoodThereAndNoTemporaryFile) {
  struct Case {
    const char* name;
    std::string target;  // inside the test folder
    std::string reason;  // empty: the system's own words, whatever they are
  };
  const std::vector<Case> cases = {
      {"a folder in the way", VIETNAMESE, FOLDER_REASON},
      {"a missing folder", CHINESE + "/missing/out.srt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(to_fs_path(dir.file(VIETNAMESE)));
    dir.write(join_path(VIETNAMESE, "inside.txt"), "kept");
    const std::string path = dir.file(c.target);
    try {
      replace_file(path, {"new"});
      ADD_FAILURE() << "the write should fail";
    } catch (const FileError& e) {
      const std::string message = e.what();
      const std::string start = "Could not write '" + path + "': ";
      EXPECT_EQ(message.substr(0, start.size()), start);
      EXPECT_GT(message.size(), start.size()) << "the system's reason is missing";
      if (!c.reason.empty()) {
        EXPECT_EQ(message, start + c.reason);
      }
    }
    EXPECT_EQ(names_in(to_utf8(dir.path())), std::vector<std::string>{VIETNAMESE});
    EXPECT_EQ(names_in(dir.file(VIETNAMESE)), std::vector<std::string>{"inside.txt"});
  }
}

TEST(ReadFile, ReadsBytesAsTheyAreAndNamesFailures) {
  TempDir dir;
  const std::string bytes = std::string(
      "\xEF\xBB\xBF"
      "a\r\nb\0c\xFF",
      10);
  const std::string path = dir.write(CHINESE + ".srt", bytes);
  EXPECT_EQ(read_file(path), bytes);

  fs::create_directory(to_fs_path(dir.file(VIETNAMESE)));
  try {
    read_file(dir.file(VIETNAMESE));
    ADD_FAILURE() << "reading a folder should fail";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Could not read '" + dir.file(VIETNAMESE) + "': " + FOLDER_REASON);
  }
  const std::string missing = dir.file(VIETNAMESE + ".srt");
  try {
    read_file(missing);
    ADD_FAILURE() << "reading a missing file should fail";
  } catch (const FileError& e) {
    const std::string start = "Could not open '" + missing + "': ";
    EXPECT_EQ(std::string(e.what()).substr(0, start.size()), start);
    EXPECT_GT(std::string(e.what()).size(), start.size());
  }
}

TEST(IsWritable, AnExistingFileOnly) {
  TempDir dir;
  EXPECT_TRUE(is_writable(dir.write(VIETNAMESE + ".json", "{}")));
  EXPECT_FALSE(is_writable(dir.file(CHINESE + ".json")));
}

}  // namespace
}  // namespace kotrel::platform
