// The window under load, on Qt's offscreen platform: a 20,000-cue job with an instant client
// (time until the finish report is handled, the longest stall of a 10 ms timer meanwhile, and
// when the worker itself was done), the time from closing the window to the end of a job whose
// request hangs, and the time from start to a shown window with the fallback catalogue.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/translation/target_languages.hpp"
#include "support/fake_client.hpp"
#include "support/hanging_client.hpp"
#include "support/temp_dir.hpp"
#include "ui/dialogs.hpp"
#include "ui/main_window.hpp"

namespace {

using namespace kotrel;

// The result dialogs would wait for a user; the benchmark answers nothing and moves on.
class SilentDialogs : public Dialogs {
 public:
  void show_error(QWidget*, const QString&, const QString&) override {}
  void show_info(QWidget*, const QString&, const QString&) override {}
  QString open_file(QWidget*, const QString&, const QString&) override { return {}; }
  QString save_file(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
};

// Quits the loop when the start button is enabled again, that is when the finish report has
// been handled.
class FinishWatcher : public QObject {
 public:
  FinishWatcher(QPushButton* button, QEventLoop& loop, QElapsedTimer& clock)
      : button_(button), loop_(loop), clock_(clock) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == button_ && event->type() == QEvent::EnabledChange && button_->isEnabled()) {
      finished_ns = clock_.nsecsElapsed();
      loop_.quit();
    }
    return false;
  }
  qint64 finished_ns = -1;

 private:
  QPushButton* button_;
  QEventLoop& loop_;
  QElapsedTimer& clock_;
};

std::string srt_of(int cues) {
  std::string text;
  for (int i = 1; i <= cues; ++i) {
    text += std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\nSubtitle line number " +
            std::to_string(i) + "\n\n";
  }
  return text;
}

QPushButton* start_button(SRTTranslatorApp& window) {
  return window.findChild<QPushButton*>(QStringLiteral("btn_start"));
}

QPointer<QThread> job_thread(SRTTranslatorApp& window) {
  return window.findChild<QThread*>(QStringLiteral("job_thread"));
}

// Records, on the worker thread itself, when the job's thread ended.
void time_thread_end(QThread* thread, QElapsedTimer& clock, std::atomic<qint64>& ended_ns) {
  QObject::connect(
      thread, &QThread::finished, thread, [&clock, &ended_ns] { ended_ns = clock.nsecsElapsed(); },
      Qt::DirectConnection);
}

// From program start (catalogue, then the window) until the window has been shown and its
// first events handled. The first run includes loading fonts and the style.
void BM_StartupToShownWindow(benchmark::State& state) {
  test::TempDir dir;
  auto catalogue_provider = std::make_shared<test::FakeProvider>();
  catalogue_provider->script().available = false;  // the fallback catalogue
  double first_ms = -1;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    auto catalogue =
        std::make_shared<const TargetCatalogue>(get_all_target_languages(*catalogue_provider));
    auto* window =
        new SRTTranslatorApp(catalogue_provider, catalogue, std::make_shared<SilentDialogs>(),
                             dir.file("config.json"), DEFAULT_BATCH_PAUSE);
    window->show();
    QCoreApplication::processEvents();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (first_ms < 0) first_ms = seconds * 1e3;
    state.SetIterationTime(seconds);
    delete window;
    QCoreApplication::processEvents();
  }
  state.counters["first_run_ms"] = first_ms;
}
BENCHMARK(BM_StartupToShownWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WindowJob20000Cues(benchmark::State& state) {
  const int cues = static_cast<int>(state.range(0));
  test::TempDir dir;
  const std::string in = dir.write("movie.srt", srt_of(cues));
  auto provider = std::make_shared<test::FakeProvider>();
  auto catalogue = std::make_shared<const TargetCatalogue>(fallback_target_languages());
  double worst_gap_ms = 0;

  double worst_worker_ms = 0;
  for (auto _ : state) {
    auto* window = new SRTTranslatorApp(provider, catalogue, std::make_shared<SilentDialogs>(),
                                        dir.file("config.json"), std::chrono::milliseconds(0));
    window->show();
    QCoreApplication::processEvents();
    window->input_var.set(QString::fromStdString(in));
    QPushButton* start = start_button(*window);

    QEventLoop loop;
    QElapsedTimer clock;
    FinishWatcher watcher(start, loop, clock);
    start->installEventFilter(&watcher);
    qint64 last_tick = 0;
    qint64 max_gap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      max_gap = std::max(max_gap, now - last_tick);
      last_tick = now;
    });

    std::atomic<qint64> worker_end_ns{-1};
    clock.start();
    ticker.start();
    start->click();
    time_thread_end(job_thread(*window), clock, worker_end_ns);
    loop.exec();
    ticker.stop();
    max_gap = std::max(max_gap, watcher.finished_ns - last_tick);

    state.SetIterationTime(static_cast<double>(watcher.finished_ns) / 1e9);
    worst_gap_ms = std::max(worst_gap_ms, static_cast<double>(max_gap) / 1e6);
    worst_worker_ms = std::max(worst_worker_ms, static_cast<double>(worker_end_ns.load()) / 1e6);
    start->removeEventFilter(&watcher);
    delete window;
    QCoreApplication::processEvents();
  }
  state.counters["max_tick_gap_ms"] = worst_gap_ms;
  state.counters["worker_done_ms"] = worst_worker_ms;
  state.counters["cues"] = cues;
}
BENCHMARK(BM_WindowJob20000Cues)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Closing the window while the job waits for a request that never answers: the time the close
// takes (saving the settings, stopping the job, waiting for it) and the time until the job's
// thread ended, both from the close request.
void BM_CloseWhileARequestHangs(benchmark::State& state) {
  test::TempDir dir;
  const std::string in = dir.write("movie.srt", srt_of(100));
  auto catalogue = std::make_shared<const TargetCatalogue>(fallback_target_languages());
  double worst_end_ms = 0;
  for (auto _ : state) {
    auto provider = std::make_shared<test::HangingProvider>();
    QPointer<SRTTranslatorApp> window =
        new SRTTranslatorApp(provider, catalogue, std::make_shared<SilentDialogs>(),
                             dir.file("config.json"), std::chrono::milliseconds(0));
    window->show();
    QCoreApplication::processEvents();
    window->input_var.set(QString::fromStdString(in));
    start_button(*window)->click();
    while (provider->hanging_calls() == 0) QCoreApplication::processEvents();
    const QPointer<QThread> thread = job_thread(*window);

    QElapsedTimer clock;
    std::atomic<qint64> ended_ns{-1};
    time_thread_end(thread, clock, ended_ns);
    clock.start();
    window->close();
    const qint64 close_ns = clock.nsecsElapsed();
    if (!thread.isNull()) state.SkipWithError("the job did not end while the window closed");

    state.SetIterationTime(static_cast<double>(close_ns) / 1e9);
    worst_end_ms = std::max(worst_end_ms, static_cast<double>(ended_ns.load()) / 1e6);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete window.data();
  }
  state.counters["worst_job_end_ms"] = worst_end_ms;
}
BENCHMARK(BM_CloseWhileARequestHangs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
