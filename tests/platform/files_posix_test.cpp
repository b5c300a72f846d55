// Replacing a file on POSIX: the permissions of a file that stood there, also when they make it
// read-only (only the folder's permissions decide whether it may be replaced), the mode of a new
// file, where a write lands through symlinks, and the failure texts.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "support/temp_dir.hpp"

// umask is replaced in this test program by a version that counts the calls made on the calling
// thread and then does the real work, so a test can see that a write makes none: umask changes
// the mask of every thread at once, and writes run on a job's worker thread while the window or
// another job may be creating files.
namespace {
thread_local int umask_calls = 0;
}  // namespace

extern "C" mode_t umask(mode_t mask) noexcept {
  ++umask_calls;
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace kotrel::platform {
namespace {

namespace fs = std::filesystem;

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

std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ReplaceFileOnPosix, NewFileGetsTheUmaskModeWithoutTouchingTheUmask) {
  TempDir dir;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const int calls_before = umask_calls;
  replace_file(dir.file("new.txt"), {"text"});
  EXPECT_EQ(umask_calls, calls_before);
  EXPECT_EQ(mode_of(dir.file("new.txt")), 0666 & ~mask);
  EXPECT_EQ(dir.read("new.txt"), "text");
}

// Links are made with the targets as written, so relative ones stay relative.
TEST(ReplaceFileOnPosix, WritesThroughLinksAndTheirChains) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> target as stored
    std::string path;                                        // what the write is given
    std::string lands_in;                                    // the regular file written
    bool target_exists;
  };
  const std::vector<Case> cases = {
      {"live link", {{"link", "real"}}, "link", "real", true},
      {"dangling link", {{"link", "real"}}, "link", "real", false},
      {"dangling link, absolute target", {{"link", "@/real"}}, "link", "real", false},
      {"relative target is taken from the link's folder",
       {{"a/link", "../b/real"}},
       "a/link",
       "b/real",
       false},
      {"chain ending dangling",
       {{"first", "a/second"}, {"a/second", "third"}, {"a/third", "../b/real"}},
       "first",
       "b/real",
       false},
      {"chain ending live",
       {{"first", "a/second"}, {"a/second", "../real"}},
       "first",
       "real",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / "b");
    if (c.target_exists) dir.write(c.lands_in, "old");
    for (const auto& [link, target] : c.links) {
      const std::string stored =
          target.starts_with('@') ? (dir.path() / target.substr(2)).string() : target;
      fs::create_symlink(stored, dir.path() / link);
    }
    replace_file(dir.file(c.path), {"new"});
    EXPECT_EQ(dir.read(c.lands_in), "new");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / c.lands_in)));
    for (const auto& [link, target] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir.path() / link)) << link;
    }
    // No temporary file left in any folder.
    EXPECT_EQ(entries(dir.path() / "a") + entries(dir.path() / "b") + entries(dir.path()),
              c.links.size() + 3);
  }
}

TEST(ReplaceFileOnPosix, LinkLoopsAndMissingFoldersFailLeavingTheLinks) {
  TempDir dir;
  fs::create_symlink("loop_b", dir.path() / "loop_a");
  fs::create_symlink("loop_a", dir.path() / "loop_b");
  fs::create_symlink("gone/real", dir.path() / "into_missing_folder");
  const std::pair<const char*, int> cases[] = {{"loop_a", ELOOP}, {"into_missing_folder", ENOENT}};
  for (const auto& [name, err] : cases) {
    SCOPED_TRACE(name);
    try {
      replace_file(dir.file(name), {"new"});
      ADD_FAILURE() << "the write should fail";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "Could not write '" + dir.file(name) +
                                           "': " + std::generic_category().message(err));
    }
  }
  EXPECT_TRUE(fs::is_symlink(dir.path() / "loop_a"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "loop_b"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "into_missing_folder"));
  EXPECT_EQ(entries(dir.path()), 3u);
}

}  // namespace
}  // namespace kotrel::platform
