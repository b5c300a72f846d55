// Stopping a job from the window: at each stage of a job, whether or not the stage notices the
// stop, the window is ready again, the log says so, nothing is written and the old output stays.
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <chrono>
#include <iostream>

#include "support/lambda_client.hpp"
#include "window_fixture.hpp"

namespace kotrel::test {
namespace {

const QString CANCELLED_LINE = "Cancelled: the job was stopped and nothing was written.";
const std::string OLD_OUTPUT = "1\n00:00:01,000 --> 00:00:02,000\nold result\n";

class StopTest : public WindowTest {
 protected:
  // A job left to end on its own has no parent the window could wait for; it is waited for here,
  // so the window is not torn down while that thread ends.
  ~StopTest() override {
    for (auto& gate : gates) gate->open();
    EXPECT_TRUE(pump_until([this] { return stopped_thread_.isNull(); }));
  }

  // Starts a job from `in` into movie_vi.srt, which holds an earlier result.
  void start_over_old_output(const std::string& in) {
    dir.write("movie_vi.srt", OLD_OUTPUT);
    w().input_var.set(q(in));
    dialogs->ask_answers = {true};
    find<QPushButton>("btn_start")->click();
    ASSERT_FALSE(find<QPushButton>("btn_start")->isEnabled());
    ASSERT_TRUE(find<QPushButton>("btn_stop")->isVisible());
  }

  // Presses Stop and checks what every stop leaves behind; returns how long the window took to be
  // ready again (reported, not asserted: the machine may be busy).
  void stop_and_check(const char* stage) {
    SCOPED_TRACE(stage);
    auto* start = find<QPushButton>("btn_start");
    stopped_thread_ = job_thread();
    const auto pressed = std::chrono::steady_clock::now();
    find<QPushButton>("btn_stop")->click();
    ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
    const auto ready = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - pressed);
    std::cout << "[ stop    ] " << stage << ": ready after " << ready.count() << " ms\n";

    EXPECT_EQ(log_lines().back(), CANCELLED_LINE);
    EXPECT_FALSE(find<QPushButton>("btn_stop")->isVisible());
    EXPECT_EQ(shown_text(start), ui("English", "btn_start"));
    EXPECT_EQ(find<QProgressBar>("progress_bar")->property("kotrel_state"), "stopped");
    EXPECT_TRUE(dialogs->shown.size() == 1 && dialogs->shown[0].kind == "ask")
        << "no result dialog after a stop";
    EXPECT_EQ(dir.read(dir.file("movie_vi.srt")), OLD_OUTPUT);
  }

  QPointer<QThread> stopped_thread_;
};

TEST_F(StopTest, RightAfterStartWhileTheInputIsRead) {
  // Stop in the same turn of the event loop as START: the job is still starting or reading.
  const std::string in = write_srt("movie.srt", 3000);
  make_window();
  start_over_old_output(in);
  stop_and_check("reading");
  EXPECT_TRUE(finish_jobs());
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"movie.srt", "movie_vi.srt"}));
}

TEST_F(StopTest, DuringABatchRequest) {
  const std::string in = write_srt("movie.srt", 45);
  auto hanging = std::make_shared<std::atomic<int>>(0);
  auto provider = hanging_provider(hanging);
  make_window(provider);
  start_over_old_output(in);
  ASSERT_TRUE(pump_until([&] { return *hanging > 0; }));
  stop_and_check("during a batch");
  EXPECT_TRUE(finish_jobs());
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"movie.srt", "movie_vi.srt"}));
}

TEST_F(StopTest, DuringARequestThatIgnoresTheStop) {
  const std::string in = write_srt("movie.srt", 45);
  auto gate = hold_jobs();
  make_window();
  start_over_old_output(in);
  ASSERT_TRUE(pump_until([&] { return gate->entered(); }));
  stop_and_check("request ignoring the stop");
  // The job was left to end on its own; once its request returns it writes nothing.
  gate->open();
  ASSERT_TRUE(pump_until([&] { return stopped_thread_.isNull(); }));
  EXPECT_EQ(dir.read(dir.file("movie_vi.srt")), OLD_OUTPUT);
  EXPECT_EQ(log_lines().back(), CANCELLED_LINE);
}

TEST_F(StopTest, InThePauseAfterABatch) {
  const std::string in = write_srt("movie.srt", 45);
  make_window({}, std::chrono::minutes(1));
  start_over_old_output(in);
  ASSERT_TRUE(pump_until([&] { return find<QLabel>("lbl_progress")->text() == "44% (20/45)"; }));
  stop_and_check("in the pause");
  EXPECT_EQ(find<QLabel>("lbl_progress")->text(), "44% (20/45)");  // the count reached is kept
  EXPECT_TRUE(finish_jobs());

  // The next job starts with the normal bar and no Stop left over.
  dialogs->ask_answers = {true};
  find<QPushButton>("btn_start")->click();
  EXPECT_EQ(find<QProgressBar>("progress_bar")->property("kotrel_state"), "");
  find<QPushButton>("btn_stop")->click();
  EXPECT_TRUE(pump_until([&] { return find<QPushButton>("btn_start")->isEnabled(); }));
}

// The stop is told in the interface language; the log's other lines stay English.
TEST_F(StopTest, IsToldInTheInterfaceLanguage) {
  const std::string in = write_srt("movie.srt", 45);
  make_window({}, std::chrono::minutes(1));
  pick(find<QComboBox>("cb_lang"), "China");
  start_over_old_output(in);
  ASSERT_TRUE(pump_until([&] { return find<QLabel>("lbl_progress")->text() == "44% (20/45)"; }));
  find<QPushButton>("btn_stop")->click();
  ASSERT_TRUE(pump_until([&] { return find<QPushButton>("btn_start")->isEnabled(); }));
  EXPECT_EQ(log_lines().back(), ui("China", "fail_cancelled"));
  EXPECT_EQ(log_lines().back(), "已取消：任务已停止，未写入任何内容。");
  EXPECT_TRUE(log_lines().contains("Processing total: 45 subtitle blocks..."));
  EXPECT_TRUE(finish_jobs());
}

}  // namespace
}  // namespace kotrel::test
