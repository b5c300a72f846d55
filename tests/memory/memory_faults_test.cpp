// A translation memory that cannot be used as it is (damaged, a database of something else, a
// symbolic link, locked by another program, of a newer format, rows that are no translations)
// costs a job one log line and nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/job/srt_job.hpp"
#include "memory/memory_client.hpp"
#include "platform/paths.hpp"
#include "support/fake_client.hpp"
#include "support/temp_dir.hpp"
#include "support/written_text.hpp"

namespace kotrel {
namespace {

using std::chrono::milliseconds;
using test::TempDir;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string INPUT =
    "1\n00:00:01,000 --> 00:00:02,000\nGood morning\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\nHow are you?\n";
const std::string OUTPUT =
    "1\n00:00:01,000 --> 00:00:02,000\nvi:Good morning\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\nvi:How are you?\n";

struct JobRun {
  std::string output;
  std::vector<std::string> logs;
  std::size_t list_calls = 0;
};

class MemoryFaults : public ::testing::Test {
 protected:
  MemoryFaults() { options.file = dir.file("cache/translations.sqlite3"); }

  // `translate`, when given, answers in place of the scripted client's default.
  JobRun run(const std::string& input = INPUT,
             std::function<std::string(const std::string&, const std::string&)> translate = {}) {
    auto fake = std::make_shared<test::FakeProvider>();
    fake->script().translate = std::move(translate);
    memory::MemoryProvider provider(fake, options);
    const std::string in = dir.write("in.srt", input);
    const std::string out = dir.file("out.srt");
    test::RecordingReporter reporter;
    run_task(in, out, "vi", {}, reporter, provider, JobContext{.batch_pause = milliseconds(0)});
    return JobRun{test::as_lf(dir.read(out)), reporter.logs(), fake->script().list_calls.size()};
  }

  // The log lines about the memory.
  static std::vector<std::string> notices(const JobRun& r) {
    std::vector<std::string> lines;
    for (const auto& line : r.logs)
      if (line.rfind("Translation memory", 0) == 0) lines.push_back(line);
    return lines;
  }

  // Runs `sql` on the store file through a connection of its own.
  void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  }

  std::vector<std::filesystem::path> set_aside_files(const std::string& label = "damaged") const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(options.file.parent_path()))
      if (entry.path().filename().string().starts_with("translations.sqlite3." + label + "-"))
        found.push_back(entry.path());
    return found;
  }

  TempDir dir;
  memory::StoreOptions options;
};

TEST_F(MemoryFaults, ADamagedOrForeignFileIsSetAsideAndANewMemoryStarts) {
  // A database of another program at the file's place.
  sqlite3* foreign = nullptr;
  std::filesystem::create_directories(options.file.parent_path());
  ASSERT_EQ(sqlite3_open(dir.file("foreign.sqlite3").c_str(), &foreign), SQLITE_OK);
  exec(foreign,
       "CREATE TABLE translations(id INTEGER, word TEXT); INSERT INTO translations "
       "VALUES(1, 'kept');");
  sqlite3_close(foreign);

  for (const std::string& bytes :
       {std::string("this is not a database\n") + std::string(5000, '\x7f'),
        dir.read("foreign.sqlite3")}) {
    SCOPED_TRACE(bytes.substr(0, 10));
    for (const auto& old : set_aside_files()) std::filesystem::remove(old);
    dir.write(options.file.string(), bytes);

    const JobRun r = run();
    EXPECT_EQ(r.output, OUTPUT);
    ASSERT_EQ(notices(r).size(), 1u);
    EXPECT_THAT(notices(r)[0], StartsWith("Translation memory: '" + options.file.string() +
                                          "' was damaged; it was renamed to '" +
                                          options.file.string() + ".damaged-"));
    EXPECT_THAT(notices(r)[0], HasSubstr("and a new one was started."));
    // Said once, before the blocks.
    EXPECT_EQ(r.logs[1], notices(r)[0]);
    const auto aside = set_aside_files();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(dir.read(aside[0].string()), bytes);
    const JobRun again = run();
    EXPECT_EQ(again.list_calls, 0u);
    EXPECT_TRUE(notices(again).empty());
  }
}

TEST_F(MemoryFaults, ALockedMemoryIsLeftAloneForTheJob) {
  run();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(platform::to_utf8(options.file).c_str(), &other), SQLITE_OK);
  // Another program holds the file and lets no one else read or write it.
  exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM translations;");

  const JobRun locked = run();
  EXPECT_EQ(locked.output, OUTPUT);
  EXPECT_EQ(locked.list_calls, 1u);
  EXPECT_THAT(notices(locked),
              ::testing::ElementsAre("Translation memory not used in this job: '" +
                                     options.file.string() + "' is locked by another program."));
  exec(other, "ROLLBACK");
  sqlite3_close(other);

  const JobRun after = run();
  EXPECT_EQ(after.list_calls, 0u);
  EXPECT_TRUE(notices(after).empty());
  EXPECT_TRUE(set_aside_files().empty());
}

TEST_F(MemoryFaults, AMemoryLockedDuringAJobIsLeftForTheRestOfIt) {
  std::string input;
  for (int i = 1; i <= 45; ++i)
    input +=
        std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\nLine " + std::to_string(i) + "\n\n";
  run(INPUT);  // the memory exists
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(platform::to_utf8(options.file).c_str(), &other), SQLITE_OK);
  // Another program starts writing while the second batch is with the service, and keeps at it.
  const JobRun r = run(input, [&](const std::string& target, const std::string& text) {
    if (text == "Line 21") exec(other, "BEGIN IMMEDIATE; DELETE FROM scopes WHERE id < 0;");
    return target + ":" + text;
  });
  EXPECT_EQ(r.list_calls, 3u);
  EXPECT_THAT(r.output, HasSubstr("vi:Line 45\n"));
  ASSERT_EQ(notices(r).size(), 1u);
  EXPECT_EQ(notices(r)[0], "Translation memory not used in this job: '" + options.file.string() +
                               "' is locked by another program.");
  // Said before the blocks of the batch it could not keep.
  const auto at = std::find(r.logs.begin(), r.logs.end(), notices(r)[0]);
  ASSERT_NE(at, r.logs.end());
  EXPECT_EQ(*(at - 1), "[20/45] Line 20 -> vi:Line 20");
  exec(other, "ROLLBACK");
  sqlite3_close(other);

  // The first batch was kept, the others were not.
  EXPECT_EQ(run(input).list_calls, 2u);
}

TEST_F(MemoryFaults, AMemoryOfANewerFormatIsNeitherUsedNorChanged) {
  run();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(platform::to_utf8(options.file).c_str(), &db), SQLITE_OK);
  exec(db, "PRAGMA user_version=7");
  sqlite3_close(db);
  const std::string before = dir.read(options.file.string());

  const JobRun r = run();
  EXPECT_EQ(r.output, OUTPUT);
  EXPECT_EQ(r.list_calls, 1u);
  EXPECT_THAT(notices(r), Contains(HasSubstr("was written by a newer version of this program")));
  EXPECT_EQ(notices(r).size(), 1u);
  EXPECT_EQ(dir.read(options.file.string()), before);
}

// Not on Windows: making a symbolic link there takes a privilege (and mingw's std::filesystem
// cannot make one at all).
#ifndef _WIN32
TEST_F(MemoryFaults, ASymbolicLinkAtTheFilesPlaceIsSetAsideNotFollowed) {
  // Another program's database in the WAL-less mode it chose, and a link to nothing.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file("other.sqlite3").c_str(), &other), SQLITE_OK);
  exec(other, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('kept');");
  sqlite3_close(other);
  const std::string other_bytes = dir.read("other.sqlite3");
  std::filesystem::create_directories(options.file.parent_path());

  for (const std::string& to : {dir.file("other.sqlite3"), dir.file("nothing-here")}) {
    SCOPED_TRACE(to);
    for (const auto& old : set_aside_files("link")) std::filesystem::remove(old);
    std::filesystem::remove(options.file);
    std::filesystem::create_symlink(to, options.file);

    const JobRun r = run();
    EXPECT_EQ(r.output, OUTPUT);
    ASSERT_EQ(notices(r).size(), 1u);
    EXPECT_THAT(notices(r)[0],
                StartsWith("Translation memory: '" + options.file.string() +
                           "' is a symbolic link, which the memory does not follow; it was "
                           "renamed to '" +
                           options.file.string() + ".link-"));
    EXPECT_EQ(dir.read("other.sqlite3"), other_bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.file("nothing-here")));
    const auto aside = set_aside_files("link");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(aside[0]));
    EXPECT_FALSE(std::filesystem::is_symlink(options.file));
    const JobRun again = run();
    EXPECT_EQ(again.list_calls, 0u);
    EXPECT_TRUE(notices(again).empty());
  }
}
#endif

TEST_F(MemoryFaults, RowsThatAreNoTranslationsAreNotUsedAndAreReplaced) {
  // Written by something else or damaged: not UTF-8, empty, blank.
  for (const char* crafted :
       {"CAST(x'76693aff' AS TEXT)", "''", "'  \t '", "char(12288, 10)", "x'00'"}) {
    SCOPED_TRACE(crafted);
    std::filesystem::remove_all(options.file.parent_path());
    run();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(platform::to_utf8(options.file).c_str(), &db), SQLITE_OK);
    exec(db, std::string("UPDATE translations SET translation = ") + crafted +
                 " WHERE source = 'Good morning'");
    sqlite3_close(db);

    const JobRun r = run();
    EXPECT_EQ(r.output, OUTPUT);
    EXPECT_EQ(r.list_calls, 1u);
    EXPECT_TRUE(notices(r).empty());
    // The fresh translation took its place.
    EXPECT_EQ(run().list_calls, 0u);
  }
}

}  // namespace
}  // namespace kotrel
