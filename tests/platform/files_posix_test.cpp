// What replacing a file keeps on POSIX: the permissions of a file that stood there, also when
// they make it read-only (only the folder's permissions decide whether it may be replaced).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/files.hpp"
#include "support/temp_dir.hpp"

namespace kotrel::platform {
namespace {

using test::TempDir;

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(ReplaceFileOnPosix, ExistingFileKeepsItsMode) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0444}, mode_t{0755}}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    const std::string path = dir.write("phụ đề.srt", "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    replace_file(path, {"new"});
    EXPECT_EQ(dir.read(path), "new");
    EXPECT_EQ(mode_of(path), mode);
  }
}

}  // namespace
}  // namespace kotrel::platform
