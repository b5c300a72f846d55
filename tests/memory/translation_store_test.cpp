// The store's size cap: beyond it, the least recently used entries go, and the file shrinks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "memory/translation_store.hpp"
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

}  // namespace
}  // namespace kotrel
