// The window under load, on Qt's offscreen platform: a 20,000-cue job with an instant client
// (time until the finish report is handled, the longest stall of a 10 ms timer meanwhile, and
// when the worker itself was done), the time from closing the window to the end of a job whose
// request hangs, the time from start to a shown window with the fallback catalogue, and, through
// the real client against the fake service on 127.0.0.1, the time from Stop to a ready window and
// a queue of ten 500-cue files.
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
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/translation/target_languages.hpp"
#ifdef KOTREL_WITH_TRANSLATOR
#include "engine/translation/google/google_client.hpp"
#include "support/fake_server.hpp"
#endif
#include "support/fake_client.hpp"
#include "support/lambda_client.hpp"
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
  DoneChoice show_done(QWidget*, const QString&, const QString&, const QString&,
                       const QString&) override {
    return DoneChoice::Close;
  }
  // Replacing the outputs of the run before is agreed.
  bool ask(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return true;
  }
  QStringList open_files(QWidget*, const QString&, const QString&) override { return {}; }
  QString save_file(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
  void open_location(const QString&) override {}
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

// A window over the given service, shown and laid out, keeping its settings in `config`.
SRTTranslatorApp* shown_window(const auto& provider,
                               const std::shared_ptr<const TargetCatalogue>& catalogue,
                               const std::string& config, std::chrono::milliseconds pause) {
  auto* window =
      new SRTTranslatorApp(provider, catalogue, std::make_shared<SilentDialogs>(), config, pause);
  window->show();
  QCoreApplication::processEvents();
  return window;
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
        shown_window(catalogue_provider, catalogue, dir.file("config.json"), DEFAULT_BATCH_PAUSE);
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
    auto* window =
        shown_window(provider, catalogue, dir.file("config.json"), std::chrono::milliseconds(0));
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
    auto hanging = std::make_shared<std::atomic<int>>(0);
    auto provider = test::hanging_provider(hanging);
    QPointer<SRTTranslatorApp> window =
        shown_window(provider, catalogue, dir.file("config.json"), std::chrono::milliseconds(0));
    window->input_var.set(QString::fromStdString(in));
    start_button(*window)->click();
    while (hanging->load() == 0) QCoreApplication::processEvents();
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

#ifdef KOTREL_WITH_TRANSLATOR
// The real Google client against the fake service, which answers each request after `latency`.
std::shared_ptr<const TranslationClientProvider> fake_service_provider(
    const test::FakeServer& server) {
  GoogleClientOptions options;
  options.base_url = server.base_url();
  return std::make_shared<GoogleClientProvider>(options);
}

void run_until(const std::function<bool()>& done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Stop pressed at 20 different moments of a 500-cue job at the product's pause, against a service
// answering after 50 ms: the time until START can be pressed again. Reported: the median and the
// worst of the 20.
void BM_StopToReadyWindow(benchmark::State& state) {
  test::TempDir dir;
  test::FakeServer server;
  server.set_latency(std::chrono::milliseconds(50));
  const std::string in = dir.write("movie.srt", srt_of(500));
  auto provider = fake_service_provider(server);
  auto catalogue = std::make_shared<const TargetCatalogue>(fallback_target_languages());
  std::vector<double> ready_ms;
  int moment = 0;
  for (auto _ : state) {
    QPointer<SRTTranslatorApp> window =
        shown_window(provider, catalogue, dir.file("config.json"), DEFAULT_BATCH_PAUSE);
    window->input_var.set(QString::fromStdString(in));
    QPushButton* start = start_button(*window);
    QPushButton* stop = window->findChild<QPushButton*>(QStringLiteral("btn_stop"));
    start->click();
    // 0 to 1.9 s after START, 100 ms apart: while reading, in requests and in pauses.
    QElapsedTimer since_start;
    since_start.start();
    const qint64 wait_ms = 100LL * (moment++ % 20);
    run_until([&] { return since_start.elapsed() >= wait_ms; });

    QElapsedTimer clock;
    clock.start();
    stop->click();
    run_until([&] { return start->isEnabled(); });
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    ready_ms.push_back(seconds * 1e3);
    const QPointer<QThread> thread = job_thread(*window);
    run_until([&] { return thread.isNull(); });
    delete window.data();
    QCoreApplication::processEvents();
  }
  std::sort(ready_ms.begin(), ready_ms.end());
  state.counters["median_ms"] = ready_ms[ready_ms.size() / 2];
  state.counters["worst_ms"] = ready_ms.back();
}
BENCHMARK(BM_StopToReadyWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Ten 500-cue files through the window's queue at the product's pause, against the fake service
// answering at once: the wall time from START to the summary.
void BM_QueueOfTenFiles(benchmark::State& state) {
  test::TempDir dir;
  test::FakeServer server;
  QStringList files;
  for (int i = 1; i <= 10; ++i)
    files << QString::fromStdString(dir.write("ep" + std::to_string(i) + ".srt", srt_of(500)));
  auto provider = fake_service_provider(server);
  auto catalogue = std::make_shared<const TargetCatalogue>(fallback_target_languages());
  for (auto _ : state) {
    QPointer<SRTTranslatorApp> window =
        shown_window(provider, catalogue, dir.file("config.json"), DEFAULT_BATCH_PAUSE);
    window->open_inputs(files);
    QPushButton* start = start_button(*window);
    QElapsedTimer clock;
    clock.start();
    start->click();
    run_until([&] { return start->isEnabled(); });
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    delete window.data();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_QueueOfTenFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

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
