// A memory whose folder is named outside the system's ANSI code page (a Vietnamese or Chinese
// user name on Windows): the store is made, found again and, when damaged, set aside right there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "memory/translation_store.hpp"
#include "platform/paths.hpp"
#include "support/temp_dir.hpp"

namespace kotrel {
namespace {

namespace fs = std::filesystem;
using memory::StoreOptions;
using memory::TranslationStore;
using ::testing::ElementsAre;
using ::testing::StartsWith;

const std::string FOLDER = "Bộ nhớ dịch 翻译记忆";

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(platform::to_utf8(entry.path().filename()));
  return names;
}

StoreOptions options_in(const test::TempDir& dir) {
  StoreOptions options;
  options.file = platform::to_fs_path(dir.file(FOLDER + "/translations.sqlite3"));
  return options;
}

TEST(StoreFolderName, TheStoreIsKeptInTheFolderNamed) {
  test::TempDir dir;
  const StoreOptions options = options_in(dir);
  {
    TranslationStore store(options, "service", "vi");
    store.save({{"Good morning", "Chào buổi sáng"}}, {});
  }
  EXPECT_THAT(names_in(dir.path()), ElementsAre(FOLDER));
  TranslationStore again(options, "service", "vi");
  EXPECT_THAT(again.find({"Good morning"}), ElementsAre("Chào buổi sáng"));
}

TEST(StoreFolderName, ADamagedStoreThereIsSetAsideBesideIt) {
  test::TempDir dir;
  const StoreOptions options = options_in(dir);
  dir.write(FOLDER + "/translations.sqlite3", std::string(4096, 'x'));

  TranslationStore store(options, "service", "vi");
  ASSERT_FALSE(store.set_aside().empty());
  EXPECT_EQ(platform::to_utf8(store.set_aside().parent_path()), dir.file(FOLDER));
  EXPECT_THAT(platform::to_utf8(store.set_aside().filename()),
              StartsWith("translations.sqlite3.damaged-"));
  EXPECT_TRUE(fs::is_regular_file(store.set_aside()));
  store.save({{"Good morning", "Chào buổi sáng"}}, {});
  EXPECT_EQ(store.entry_count(), 1);
}

}  // namespace
}  // namespace kotrel
