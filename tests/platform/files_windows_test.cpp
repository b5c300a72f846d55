// What replacing a file keeps and refuses on Windows: the read-only attribute stops it, the hidden
// attribute survives it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/temp_dir.hpp"

namespace kotrel::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

DWORD attributes_of(const std::string& path) {
  return ::GetFileAttributesW(to_fs_path(path).c_str());
}

TEST(ReplaceFileOnWindows, ReadOnlyTargetIsLeftAsItWas) {
  TempDir dir;
  const std::string path = dir.write("Bản dịch.srt", "old");
  ASSERT_TRUE(::SetFileAttributesW(to_fs_path(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(is_writable(path));
  try {
    replace_file(path, {"new"});
    ADD_FAILURE() << "a read-only file must not be replaced";
  } catch (const FileError& e) {
    // The system's own text for ERROR_ACCESS_DENIED.
    const std::string start = "Could not write '" + path + "': ";
    EXPECT_EQ(std::string(e.what()).substr(0, start.size()), start);
    EXPECT_GT(std::string(e.what()).size(), start.size());
  }
  EXPECT_EQ(dir.read(path), "old");
  EXPECT_TRUE(attributes_of(path) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileOnWindows, HiddenTargetStaysHidden) {
  TempDir dir;
  const std::string path = dir.write("字幕.srt", "old");
  ASSERT_TRUE(::SetFileAttributesW(to_fs_path(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
  replace_file(path, {"new"});
  EXPECT_EQ(dir.read(path), "new");
  EXPECT_TRUE(attributes_of(path) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(attributes_of(path) & FILE_ATTRIBUTE_READONLY);
}

}  // namespace
}  // namespace kotrel::platform
