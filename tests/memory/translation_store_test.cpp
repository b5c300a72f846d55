// The store itself: its size cap (beyond it, the least recently used entries go, a slice at a
// time, and the file shrinks), its upgrade from the older format, and who may read it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <stop_token>

#include "memory/translation_store.hpp"
#include "platform/paths.hpp"
#include "support/temp_dir.hpp"

namespace kotrel {
namespace {

using memory::StoreOptions;
using memory::TranslationStore;

std::string text(int n) {
  return "Source text " + std::to_string(n) + " " + std::string(900, 'x');
}

TEST(TranslationStore, BeyondTheCapTheLeastRecentlyUsedEntriesAreDropped) {
  test::TempDir dir;
  std::int64_t clock = 1'700'000'000;
  StoreOptions options;
  options.file = dir.file("translations.sqlite3");
  options.max_bytes = 200 * 1024;
  options.now = [&clock] { return clock; };
  TranslationStore store(options, "service", "vi");

  // 100 entries of about 1.8 kB, one a second; entry 0 is used again all the while.
  for (int n = 0; n < 100; ++n) {
    ++clock;
    const std::string source = text(n);
    const std::string translation = "vi:" + source;
    store.save({{source, translation}}, {});
    const std::string first = text(0);
    store.save({}, {first});
    EXPECT_LE(store.bytes_in_use(), options.max_bytes);
  }

  const std::int64_t kept = store.entry_count();
  EXPECT_GT(kept, 50);
  EXPECT_LT(kept, 100);
  std::vector<std::string> sources;
  for (int n = 0; n < 100; ++n) sources.push_back(text(n));
  const auto found = store.find({sources.begin(), sources.end()});
  // The recently used ones stay: entry 0 and an unbroken run of the newest.
  EXPECT_EQ(found[0], "vi:" + text(0));
  for (int n = 1; n < 100; ++n) EXPECT_EQ(found[n].has_value(), n >= 100 - (kept - 1)) << n;
  // Freed pages go back to the file system (allow for the write-ahead log's pages not yet
  // copied into the file).
  EXPECT_LE(std::filesystem::file_size(options.file), 2 * options.max_bytes);
}

// Saves `count` entries "Line <n>" -> "vi:Line <n>", from `first` on, in one call.
std::int64_t save_lines(TranslationStore& store, int first, int count) {
  std::vector<std::string> sources, translations;
  for (int n = first; n < first + count; ++n) {
    sources.push_back("Line " + std::to_string(n));
    translations.push_back("vi:" + sources.back());
  }
  std::vector<std::pair<std::string_view, std::string_view>> fresh;
  for (std::size_t i = 0; i < sources.size(); ++i) fresh.emplace_back(sources[i], translations[i]);
  return store.save(fresh, {});
}

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
}

TEST(TranslationStore, PruningFarBeyondTheCapGoesBySlicesAndStopsWhenAsked) {
  test::TempDir dir;
  StoreOptions options;
  options.file = dir.file("translations.sqlite3");
  {
    TranslationStore store(options, "service", "vi");
    save_lines(store, 0, 5000);
  }
  // Far beyond a small cap, with the job stopped: one slice, the rest is left.
  options.max_bytes = 64 * 1024;
  std::stop_source stop;
  stop.request_stop();
  options.stop = stop.get_token();
  {
    TranslationStore store(options, "service", "vi");
    const std::int64_t dropped = save_lines(store, 5000, 1);
    EXPECT_GT(dropped, 0);
    EXPECT_LT(dropped, 5000);
    EXPECT_EQ(store.entry_count(), 5001 - dropped);
    EXPECT_GT(store.bytes_in_use(), options.max_bytes);
  }
  // Not stopped, with time enough: under the cap in one save, the newest entries kept.
  options.stop = {};
  options.prune_budget = std::chrono::minutes(10);
  TranslationStore store(options, "service", "vi");
  EXPECT_GT(save_lines(store, 5001, 1), 0);
  EXPECT_LE(store.bytes_in_use(), options.max_bytes);
  const std::string newest = "Line 5001", oldest = "Line 0";
  EXPECT_EQ(store.find({newest, oldest}),
            (std::vector<std::optional<std::string>>{"vi:Line 5001", std::nullopt}));
  // Nothing to drop: a save says so.
  EXPECT_EQ(store.save({}, {newest}), 0);
}

// Format 1 kept the rows in the order of their hash, and the endpoint's address as it was given.
TEST(TranslationStore, AStoreOfTheOlderFormatIsUpgradedWithoutCredentials) {
  test::TempDir dir;
  StoreOptions options;
  options.file = dir.file("translations.sqlite3");
  {
    TranslationStore plain(options, "google-web http://127.0.0.1:9", "vi");
    save_lines(plain, 0, 30);
    TranslationStore with_login(options, "google-web http://127.0.0.1:9", "ja");
    save_lines(with_login, 0, 30);
  }
  // The same file as format 1 wrote it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(platform::to_utf8(options.file).c_str(), &db), SQLITE_OK);
  exec(db,
       "BEGIN;"
       "ALTER TABLE translations RENAME TO t2; DROP INDEX translations_by_key;"
       "DROP INDEX translations_by_use;"
       "CREATE TABLE translations(key INTEGER PRIMARY KEY, scope INTEGER NOT NULL, source TEXT "
       "NOT NULL, translation TEXT NOT NULL, created INTEGER NOT NULL, used INTEGER NOT NULL);"
       "INSERT INTO translations SELECT key, scope, source, translation, created, used FROM t2;"
       "DROP TABLE t2; CREATE INDEX translations_by_use ON translations(used);"
       "UPDATE scopes SET service = 'google-web http://kotrel-user:Pa55-secret@127.0.0.1:9' "
       "WHERE target = 'ja';"
       "PRAGMA user_version=1; COMMIT;");
  sqlite3_close(db);
  ASSERT_NE(dir.read(options.file.string()).find("Pa55-secret"), std::string::npos);

  std::vector<std::string> sources;
  for (int n = 0; n < 30; ++n) sources.push_back("Line " + std::to_string(n));
  const std::vector<std::string_view> views(sources.begin(), sources.end());
  {
    TranslationStore store(options, "google-web http://127.0.0.1:9", "vi");
    const auto found = store.find(views);
    for (int n = 0; n < 30; ++n) EXPECT_EQ(found[n], "vi:Line " + std::to_string(n));
    // The translations of the address with credentials went with it.
    EXPECT_EQ(store.entry_count(), 30);
    // And a store of the new format is used as it is.
    save_lines(store, 30, 1);
  }
  TranslationStore again(options, "google-web http://127.0.0.1:9", "ja");
  EXPECT_EQ(again.find(views)[0], std::nullopt);
  EXPECT_EQ(again.entry_count(), 31);
  EXPECT_EQ(dir.read(options.file.string()).find("Pa55-secret"), std::string::npos);
}

#ifndef _WIN32
TEST(TranslationStore, TheStoreAndItsFolderAreForTheirOwnerOnly) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  StoreOptions options;
  options.file = dir.file("cache/memory/translations.sqlite3");
  const auto others = fs::perms::group_all | fs::perms::others_all;
  {
    TranslationStore store(options, "service", "vi");
    save_lines(store, 0, 3);
    EXPECT_EQ(fs::status(options.file.parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    for (const char* suffix : {"", "-wal", "-shm"})
      EXPECT_EQ(fs::status(options.file.string() + suffix).permissions() & others, fs::perms::none)
          << suffix;
  }
  // A store made readable by others (an earlier version did) is taken back.
  fs::permissions(options.file, fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::add);
  TranslationStore store(options, "service", "vi");
  EXPECT_EQ(fs::status(options.file).permissions() & others, fs::perms::none);
}
#endif

}  // namespace
}  // namespace kotrel
