// The window's jobs through the translation memory: a job run again sends nothing, and the
// memory's own line (here: a damaged file set aside) reaches the window's log.
#include <QPushButton>
#include <filesystem>

#include "memory/memory_client.hpp"
#include "window_fixture.hpp"

namespace kotrel::test {
namespace {

using MemoryWindowTest = WindowTest;

TEST_F(MemoryWindowTest, AJobRunAgainSendsNothingAndTheLogSaysWhatBecameOfTheMemory) {
  memory::StoreOptions store;
  store.file = dir.file("cache/translations.sqlite3");
  dir.write("cache/translations.sqlite3", "not a database");
  make_window(
      std::make_shared<memory::MemoryProvider>(std::make_shared<FakeProvider>(script), store));
  const std::string in = write_srt("movie.srt", 25);
  auto* start = find<QPushButton>("btn_start");
  w().input_var.set(q(in));

  auto run = [&] {
    start->click();
    EXPECT_TRUE(pump_until([&] { return start->isEnabled(); }));
    EXPECT_TRUE(finish_jobs());
    std::lock_guard lock(script->mutex);
    return std::make_pair(log_lines(), std::exchange(script->list_calls, {}).size());
  };
  const auto [first_log, first_calls] = run();
  EXPECT_EQ(first_calls, 2u);
  ASSERT_GE(first_log.size(), 7);
  EXPECT_EQ(first_log[4], "Processing total: 25 subtitle blocks...");
  EXPECT_TRUE(first_log[5].startsWith("Translation memory: '" + q(store.file.string()) +
                                      "' was damaged; it was renamed to '"))
      << first_log[5].toStdString();
  EXPECT_EQ(first_log[6], "[1/25] Line 1 -> vi:Line 1");

  dialogs->ask_answers = {true};  // the second run replaces the first run's output
  const auto [second_log, second_calls] = run();
  EXPECT_EQ(second_calls, 0u);
  QStringList expected = first_log;
  expected.removeAt(5);
  EXPECT_EQ(second_log, expected);
}

}  // namespace
}  // namespace kotrel::test
