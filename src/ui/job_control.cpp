// Job control: the output-name suggestion, the file dialogs, starting a job on a worker thread and
// showing its reports, and saving the settings on close.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/output_name.hpp"
#include "engine/target_languages.hpp"
#include "engine/translation_client.hpp"
#include "engine/unicode_text.hpp"
#include "ui/dialogs.hpp"
#include "ui/interface_texts.hpp"
#include "ui/main_window.hpp"

namespace kotrel {

namespace {

const QString ERROR_TITLE = QStringLiteral("Error");
const QString OK_TITLE = QStringLiteral("OK");
const QString START_FG = QStringLiteral("#11111b");

std::atomic<int> g_running_jobs{0};

std::string trimmed(const QString& text) {
  return trim_whitespace(text.toStdString());
}

bool path_exists(const std::string& utf8_path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(utf8_path), ec);
}

// At most this many reports of a job wait in the GUI thread's queue. Qt handles the posted
// events that are queued when it starts a pass all in that one pass, so an unbounded backlog from
// a fast job would stall timers and painting for as long as the whole backlog takes; the bound
// keeps every pass short. A report call waits only when the window is this far behind, and then
// until it has caught up to RESUME_QUEUED_REPORTS, so the two threads do not wake each other for
// every single report.
constexpr int MAX_QUEUED_REPORTS = 256;
constexpr int RESUME_QUEUED_REPORTS = 128;

// The window a job reports to, and how many of its reports are queued. `window` is created and
// read on the GUI thread only; the worker merely carries the shared pointer, so it never tests a
// window that may be dying at that moment.
struct ReportTarget {
  QPointer<SRTTranslatorApp> window;
  std::atomic<int> queued{0};
};

// Qt's event queue hands a report from the worker to the GUI thread, and its memory back, under
// locks inside Qt, which ThreadSanitizer cannot see (Qt is not instrumented). These calls tell it
// about both hand-overs; they do nothing in other builds.
#if defined(__SANITIZE_THREAD__)
#define KOTREL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KOTREL_TSAN 1
#endif
#endif
#ifdef KOTREL_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
char to_gui_token;
char to_worker_token;
void handed_to_gui() {
  __tsan_release(&to_gui_token);
}
void received_on_gui() {
  __tsan_acquire(&to_gui_token);
}
void freed_on_gui() {
  __tsan_release(&to_worker_token);
}
void received_on_worker() {
  __tsan_acquire(&to_worker_token);
}
#else
void handed_to_gui() {}
void received_on_gui() {}
void freed_on_gui() {}
void received_on_worker() {}
#endif

// One report's work, carried to the GUI thread by the event queue.
class ReportEvent : public QEvent {
 public:
  explicit ReportEvent(std::function<void()> work) : QEvent(type()), work_(std::move(work)) {}
  static QEvent::Type type() {
    static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
  }
  void run() { work_(); }
  // Qt deletes the event on the GUI thread after delivering it; after that, its memory and
  // everything the report held may be reused by the worker.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* event) {
    ::operator delete(event);
    freed_on_gui();
  }

 private:
  std::function<void()> work_;
};

// Runs the reports of every job on the GUI thread. One instance, a child of the application
// object, so it outlives every window and every worker that may still post to it. Posting an
// event (rather than a queued functor call) leaves every piece of a report to be freed on the GUI
// thread, so the worker never frees what that thread last touched.
class ReportRelay : public QObject {
 public:
  using QObject::QObject;
  bool event(QEvent* event) override {
    if (event->type() != ReportEvent::type()) return QObject::event(event);
    received_on_gui();
    static_cast<ReportEvent*>(event)->run();
    return true;
  }
};

// GUI thread only.
QObject* report_relay() {
  static QPointer<ReportRelay> relay;
  if (!relay) relay = new ReportRelay(QCoreApplication::instance());
  return relay.data();
}

// Posts every report to the GUI thread, one posted event per report, in call order. Each checks
// there whether the window still exists; reports made after it is gone are dropped.
class WindowReporter final : public LogReporter {
 public:
  WindowReporter(QObject* relay, std::shared_ptr<ReportTarget> target)
      : relay_(relay), target_(std::move(target)) {}

  // The texts travel as std::string and become QStrings on the GUI thread, so the worker never
  // allocates Qt's shared string data.
  void log_cb(const std::string& message) override {
    received_on_worker();
    post([message](SRTTranslatorApp& w) { w.log(QString::fromStdString(message)); });
  }
  void prog_cb(long long current, long long total) override {
    received_on_worker();
    post([current, total](SRTTranslatorApp& w) { w.update_progress(current, total); });
  }
  void done_cb(const std::string& out_file) override {
    received_on_worker();
    post([out_file](SRTTranslatorApp& w) { w.show_job_done(QString::fromStdString(out_file)); });
  }
  void error_cb(const std::string& description) override {
    received_on_worker();
    post([description](SRTTranslatorApp& w) {
      w.show_job_error(QString::fromStdString(description));
    });
  }
  void finish_cb() override {
    received_on_worker();
    post([](SRTTranslatorApp& w) { w.reset_button(); });
  }

 private:
  template <class Work>
  void post(Work work) {
    if (target_->queued.load() >= MAX_QUEUED_REPORTS) {
      for (int queued; (queued = target_->queued.load()) > RESUME_QUEUED_REPORTS;)
        target_->queued.wait(queued);
    }
    target_->queued.fetch_add(1);
    auto* event = new ReportEvent([target = target_, work = std::move(work)] {
      if (SRTTranslatorApp* window = target->window.data()) work(*window);
      if (target->queued.fetch_sub(1) == RESUME_QUEUED_REPORTS + 1) target->queued.notify_all();
    });
    handed_to_gui();
    QCoreApplication::postEvent(relay_, event);
  }

  QObject* relay_;
  std::shared_ptr<ReportTarget> target_;
};

// Everything a worker needs, owned by the worker: copies of the parameters and a share of the
// provider, so closing the window never pulls anything from under a running job.
struct Job {
  std::string in_file;
  std::string out_file;
  std::string target_code;
  JobOptions opts;
  std::shared_ptr<const TranslationClientProvider> provider;
  QObject* relay;
  std::shared_ptr<ReportTarget> target;
  std::chrono::milliseconds batch_pause;
};

void launch(Job job) {
  g_running_jobs.fetch_add(1);
  std::thread([job = std::move(job)]() mutable {
    {
      Job own = std::move(job);
      WindowReporter reporter(own.relay, std::move(own.target));
      run_task(own.in_file, own.out_file, own.target_code, own.opts, reporter, *own.provider,
               JobContext{.batch_pause = own.batch_pause});
    }
    // Last: everything the job held is released by now.
    g_running_jobs.fetch_sub(1);
  }).detach();
}

}  // namespace

int running_jobs() noexcept {
  return g_running_jobs.load();
}

void SRTTranslatorApp::on_input_change() {
  const std::string label = target_lang_var.get().toStdString();
  const std::string suffix = lookup_target(*target_languages_, label).suffix;
  const auto suggestion =
      suggest_output_path(input_var.get().toStdString(), suffix, *target_languages_);
  if (suggestion) output_var.set(QString::fromStdString(*suggestion));
}

void SRTTranslatorApp::on_target_lang_change() {
  on_input_change();
}

void SRTTranslatorApp::browse_input() {
  const QString path = dialogs_->open_file(this, text("browse_in_title"), SRT_FILE_TYPES);
  if (!path.isEmpty()) input_var.set(path);
}

void SRTTranslatorApp::browse_output() {
  const QString path =
      dialogs_->save_file(this, text("browse_out_title"), SRT_FILE_TYPES, SRT_DEFAULT_SUFFIX);
  if (!path.isEmpty()) output_var.set(path);
}

void SRTTranslatorApp::start_processing() {
  const std::string in_file = trimmed(input_var.get());
  const std::string out_file = trimmed(output_var.get());
  if (in_file.empty() || !path_exists(in_file)) {
    dialogs_->show_error(this, ERROR_TITLE, text("err_invalid_input"));
    return;
  }
  if (out_file.empty()) {
    dialogs_->show_error(this, ERROR_TITLE, text("err_invalid_output"));
    return;
  }
  if (!provider_->available()) {
    dialogs_->show_error(this, ERROR_TITLE, text("err_no_translator"));
    return;
  }

  btn_start->setEnabled(false);
  set_button_colors(btn_start, BTN_BG, FG_DIM);
  set_button_text(btn_start, text("btn_start_running"));
  progress_bar->setValue(0);
  lbl_progress->setText(QStringLiteral("0%"));
  log_box->clear();

  const QString label = target_lang_var.get();
  const std::string code = lookup_target(*target_languages_, label.toStdString()).code;
  const QString q_code = QString::fromStdString(code);
  log(QStringLiteral("Input : ") + QString::fromStdString(in_file));
  log(QStringLiteral("Output: ") + QString::fromStdString(out_file));
  log(QStringLiteral("Target Language: %1 (code: '%2')").arg(label, q_code));
  log(QString(60, u'-'));

  JobOptions opts;
  opts.num4 = opt_num4.get();
  opts.num3 = opt_num3.get();
  opts.num2 = opt_num2.get();
  opts.clean = opt_clean.get();

  auto target = std::make_shared<ReportTarget>();
  target->window = this;
  launch(Job{in_file, out_file, code, opts, provider_, report_relay(), std::move(target),
             batch_pause_});
}

void SRTTranslatorApp::log(const QString& message) {
  QTextCursor cursor(log_box->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(message + u'\n');
  QScrollBar* bar = log_box->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void SRTTranslatorApp::update_progress(long long current, long long total) {
  if (total > 0) {
    // Exact integer arithmetic: the whole part of current / total * 100.
    const long long pct = current * 100 / total;
    progress_bar->setValue(static_cast<int>(pct));
    lbl_progress->setText(QStringLiteral("%1% (%2/%3)").arg(pct).arg(current).arg(total));
  } else {
    progress_bar->setValue(0);
    lbl_progress->setText(QStringLiteral("0%"));
  }
}

void SRTTranslatorApp::show_job_done(const QString& out_file) {
  dialogs_->show_info(this, OK_TITLE, text("success_msg") + QStringLiteral("\n\n") + out_file);
}

void SRTTranslatorApp::show_job_error(const QString& description) {
  const QString prefix = text("err_msg");
  log(QStringLiteral("\n[") + prefix + QStringLiteral("]: ") + description);
  dialogs_->show_error(this, ERROR_TITLE, prefix + u' ' + description);
}

void SRTTranslatorApp::reset_button() {
  btn_start->setEnabled(true);
  set_button_colors(btn_start, ACCENT_GREEN, START_FG);
  set_button_text(btn_start, text("btn_start"));
}

void SRTTranslatorApp::on_close() {
  Settings choices;
  choices.language = current_lang.get().toStdString();
  choices.target_lang = target_lang_var.get().toStdString();
  choices.opt_num4 = opt_num4.get();
  choices.opt_num3 = opt_num3.get();
  choices.opt_num2 = opt_num2.get();
  choices.opt_clean = opt_clean.get();
  save_config(choices, settings_path_);
  deleteLater();
}

void SRTTranslatorApp::closeEvent(QCloseEvent* event) {
  on_close();
  event->accept();
}

}  // namespace kotrel
