// The queue of files: several files picked at once run one after another with the same target and
// options; a failing file does not stop the rest; a stop ends the queue; the list tells each
// file's output and state in the interface language.
#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTreeView>
#include <filesystem>

#include "support/lambda_client.hpp"
#include "ui/file_queue.hpp"
#include "window_fixture.hpp"

namespace kotrel::test {
namespace {

using QueueTest = WindowTest;

// The list as shown: one "input | output | state" line per file.
QStringList shown_rows(const QAbstractItemModel& model) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
      cells << model.data(model.index(row, column)).toString();
    rows << cells.join(QStringLiteral(" | "));
  }
  return rows;
}

TEST_F(QueueTest, EveryFileRunsInTurnAndAFailingOneDoesNotStopTheRest) {
  const std::string ep1 = write_srt("ep1.srt", 3);
  const std::string ep2 = write_srt("ep2.srt", 2);
  const std::string ep3 = write_srt("ep3.srt", 2);
  make_window();
  pick(find<QComboBox>("cb_lang"), "VietNam");
  pick(find<QComboBox>("cb_target_lang"), "Japanese (ja)");
  dialogs->open_answers = {QStringList{q(ep1), q(ep2), q(ep3)}};
  find<QPushButton>("btn_browse_in")->click();
  const QAbstractItemModel& model = *find<QTreeView>("queue_view")->model();
  EXPECT_TRUE(find<QTreeView>("queue_view")->isVisible());
  const QString waiting = ui("VietNam", "state_waiting");
  EXPECT_EQ(shown_rows(model),
            (QStringList{"ep1.srt | ep1_ja.srt | " + waiting, "ep2.srt | ep2_ja.srt | " + waiting,
                         "ep3.srt | ep3_ja.srt | " + waiting}));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), ui("VietNam", "col_file"));
  // The outputs follow the target until the queue runs.
  pick(find<QComboBox>("cb_target_lang"), "Vietnamese (vi)");
  EXPECT_EQ(model.data(model.index(0, FileQueue::OUTPUT_COLUMN)).toString(), "ep1_vi.srt");

  // The second file is gone by the time its turn comes; ep3's output is there already.
  std::filesystem::remove(ep2);
  dir.write("ep3_vi.srt", "earlier");
  dialogs->ask_answers = {true};
  find<QPushButton>("btn_start")->click();
  ASSERT_TRUE(pump_until([&] { return find<QPushButton>("btn_start")->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());

  ASSERT_EQ(dialogs->shown.size(), 3u);  // open, the one question, the summary
  EXPECT_EQ(dialogs->shown[1].kind, "ask");
  EXPECT_EQ(dialogs->shown[1].text, ui("VietNam", "ask_overwrite").arg(q(dir.file("ep3_vi.srt"))));
  EXPECT_EQ(dialogs->shown[2].kind, "error");
  EXPECT_EQ(dialogs->shown[2].title, "Error");
  EXPECT_EQ(dialogs->shown[2].text, ui("VietNam", "queue_summary").arg(2).arg(1).arg(0));

  const QString done = ui("VietNam", "state_done");
  const QStringList rows = shown_rows(model);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], "ep1.srt | ep1_vi.srt | " + done);
  // The missing file's reason in the interface's language.
  const QString missing = ui("VietNam", "fail_input_missing").arg(q(ep2));
  EXPECT_EQ(rows[1], "ep2.srt | ep2_vi.srt | " + ui("VietNam", "state_failed").arg(missing));
  EXPECT_EQ(rows[2], "ep3.srt | ep3_vi.srt | " + done);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"ep1.srt", "ep1_vi.srt", "ep3.srt", "ep3_vi.srt"}));
  EXPECT_NE(dir.read(dir.file("ep3_vi.srt")), "earlier");

  // The log holds each file's header lines in turn, and ep2's failure line.
  const QStringList log = log_lines();
  EXPECT_EQ(log.filter(QRegularExpression("^Input : ")).size(), 3);
  EXPECT_EQ(log.filter(QRegularExpression("^DONE! Saved subtitle at: ")).size(), 2);
  EXPECT_EQ(log.filter("[Có lỗi xảy ra]: " + missing).size(), 1);
  std::lock_guard lock(script->mutex);
  ASSERT_EQ(script->created.size(), 2u);
  EXPECT_EQ(script->created[1], (std::pair<std::string, std::string>{"auto", "vi"}));
}

TEST_F(QueueTest, AStopEndsTheQueueAndWritesNothing) {
  const std::string ep1 = write_srt("ep1.srt", 3);
  const std::string ep2 = write_srt("ep2.srt", 3);
  auto hanging = std::make_shared<std::atomic<int>>(0);
  auto provider = hanging_provider(hanging);
  make_window(provider);
  w().open_inputs({q(ep1), q(ep2)});
  find<QPushButton>("btn_start")->click();
  ASSERT_TRUE(pump_until([&] { return *hanging > 0; }));
  const QAbstractItemModel& model = *find<QTreeView>("queue_view")->model();
  EXPECT_EQ(model.data(model.index(0, FileQueue::STATE_COLUMN)).toString(),
            ui("English", "state_running").arg(0));
  // On a slow machine the job may be left to end on its own; it is waited for all the same.
  const QPointer<QThread> thread = job_thread();
  find<QPushButton>("btn_stop")->click();
  ASSERT_TRUE(pump_until([&] { return find<QPushButton>("btn_start")->isEnabled(); }));
  EXPECT_TRUE(pump_until([&] { return thread.isNull(); }));
  const QString stopped = ui("English", "state_stopped");
  EXPECT_EQ(shown_rows(model), (QStringList{"ep1.srt | ep1_vi.srt | " + stopped,
                                            "ep2.srt | ep2_vi.srt | " + stopped}));
  EXPECT_TRUE(dialogs->shown.empty());
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"ep1.srt", "ep2.srt"}));
}

TEST_F(QueueTest, TypingAnInputOfOnesOwnLeavesTheQueue) {
  const std::string ep1 = write_srt("ep1.srt", 1);
  const std::string ep2 = write_srt("ep2.srt", 1);
  auto& app = make_window();
  app.open_inputs({q(ep1), q(ep2)});
  ASSERT_TRUE(find<QTreeView>("queue_view")->isVisible());
  type_into(find<QLineEdit>("entry_input"), q(ep2));
  EXPECT_FALSE(find<QTreeView>("queue_view")->isVisible());
  EXPECT_TRUE(find<QLineEdit>("entry_output")->isEnabled());
  EXPECT_EQ(app.output_var.get(), q(dir.file("ep2_vi.srt")));
  // One file works as before: the result dialog names it.
  find<QPushButton>("btn_start")->click();
  ASSERT_TRUE(pump_until([&] { return find<QPushButton>("btn_start")->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].text,
            ui("English", "success_msg") + "\n\n" + q(dir.file("ep2_vi.srt")));
}

}  // namespace
}  // namespace kotrel::test
