// What replacing a file keeps on POSIX: the permissions of a file that stood there, also when
// they make it read-only (only the folder's permissions decide whether it may be replaced).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// In a sticky folder (such as /tmp) a file of another user cannot be replaced: the check before a
// job says so, as the rename at its end would. Run as an unprivileged user in a child process,
// since root may replace anything.
TEST(CheckReplaceableOnPosix, AStickyFolderKeepsAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
  const std::string theirs = dir.write("theirs.srt", "kept");
  ASSERT_EQ(::chmod(theirs.c_str(), 0666), 0);  // writable, yet not replaceable
  const std::string fresh = dir.file("fresh.srt");
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    int status = 0;
    try {
      check_replaceable(theirs);
      status |= 1;  // wrongly passed
    } catch (const FileError& e) {
      if (std::string(e.what()).find("Operation not permitted") == std::string::npos) status |= 1;
    }
    try {
      check_replaceable(fresh);  // a new file there is fine
    } catch (const FileError&) {
      status |= 2;
    }
    ::_exit(status);
  }
  int wstatus = -1;
  ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "1: another user's file passed, 2: a new file failed";
}

}  // namespace
}  // namespace kotrel::platform
