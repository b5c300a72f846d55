#include "ui/job_controller.hpp"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <mutex>
#include <utility>

#include "engine/translation/translation_client.hpp"

namespace kotrel {

// The job's events between the two threads. The worker appends; the GUI thread takes them all
// at once. Both hold the lock only for one push or one take.
class JobEventQueue {
 public:
  // Returns whether the queue was empty, that is whether the GUI thread needs a wake-up: it is
  // woken once per turn from empty to non-empty and takes everything when it drains.
  bool push(JobEvent event) {
    std::lock_guard lock(mutex_);
    const bool was_empty = events_.empty();
    events_.push_back(std::move(event));
    return was_empty;
  }

  // Every queued event, oldest first; the queue is empty afterwards.
  std::deque<JobEvent> take_all() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::deque<JobEvent> events_;
};

// Wakes the controller from the worker thread. It lives on the worker thread and is owned by the
// job; its queued connection to the controller goes away with whichever of the two ends first.
class JobWakeUp : public QObject {
  Q_OBJECT

 Q_SIGNALS:
  void events_queued();
};

namespace {

// Each slice of the GUI thread's drain stops after this long or this many log lines, and the
// rest waits for the next turn of the event loop, after painting and input.
constexpr qint64 SLICE_BUDGET_NS = 4'000'000;
constexpr int SLICE_MAX_LINES = 500;

// The job's reporter on the worker thread: queue the event, wake the GUI thread when needed,
// return at once.
class QueueingReporter final : public JobReporter {
 public:
  QueueingReporter(JobEventQueue& queue, JobWakeUp& wake_up) : queue_(queue), wake_up_(wake_up) {}
  void report(JobEvent event) override {
    if (queue_.push(std::move(event))) Q_EMIT wake_up_.events_queued();
  }

 private:
  JobEventQueue& queue_;
  JobWakeUp& wake_up_;
};

long long whole_percent(long long current, long long total) {
  return total > 0 ? current * 100 / total : 0;
}

}  // namespace

JobController::JobController(std::shared_ptr<const TranslationClientProvider> provider,
                             QObject* parent)
    : QObject(parent),
      provider_(std::move(provider)),
      resume_(new QTimer(this)),
      cancel_grace_(new QTimer(this)) {
  // A timer, not a posted call: Qt's GLib event loop lets a stream of posted events hold back
  // every timer, so a drain that re-posted itself would stall the window's timers until the end.
  resume_->setSingleShot(true);
  resume_->setInterval(0);
  connect(resume_, &QTimer::timeout, this, &JobController::drain);
  cancel_grace_->setSingleShot(true);
  cancel_grace_->setInterval(JOB_CANCEL_GRACE);
  connect(cancel_grace_, &QTimer::timeout, this, &JobController::abandon_cancelled_job);
}

JobController::~JobController() {
  stop(JOB_STOP_WAIT);
}

void JobController::start(JobRequest request) {
  stop(JOB_STOP_WAIT);
  cancel_grace_->stop();
  stop_ = std::stop_source();
  queue_ = std::make_shared<JobEventQueue>();
  pending_.clear();
  shown_percent_ = 0;
  untranslated_ = 0;
  total_ = 0;
  active_ = true;

  auto wake_up = std::make_unique<JobWakeUp>();
  connect(wake_up.get(), &JobWakeUp::events_queued, this, &JobController::drain,
          Qt::QueuedConnection);
  JobWakeUp* wake_up_object = wake_up.get();

  // The thread function owns its copies; it ends, and frees them, on the worker thread.
  QThread* thread =
      QThread::create([request = std::move(request), provider = provider_, queue = queue_,
                       wake_up = std::move(wake_up), stop = stop_.get_token()] {
        QueueingReporter reporter(*queue, *wake_up);
        run_task(request.in_file, request.out_file, request.target_code, request.opts, reporter,
                 *provider, JobContext{.batch_pause = request.batch_pause, .stop = stop});
      });
  wake_up_object->moveToThread(thread);
  thread->setObjectName(QStringLiteral("job_thread"));
  thread->setParent(this);
  // Qt waits for the thread's last steps before deleting it.
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread_ = thread;
  thread->start();
}

bool JobController::stop(std::chrono::milliseconds limit) {
  stop_.request_stop();
  cancel_grace_->stop();
  active_ = false;
  if (!thread_) return true;
  if (thread_->wait(QDeadlineTimer(limit.count()))) {
    delete thread_.data();
    return true;
  }
  // Deleting a running QThread aborts the program; the thread deletes itself once it ends.
  thread_->setParent(nullptr);
  thread_ = nullptr;
  queue_.reset();
  pending_.clear();
  return false;
}

void JobController::cancel() {
  if (!running() || cancel_grace_->isActive()) return;
  stop_.request_stop();
  cancel_grace_->start();
}

bool JobController::running() const {
  return active_;
}

void JobController::abandon_cancelled_job() {
  // A job whose thread has ended reports its end through the queue as usual.
  if (!active_ || !thread_ || thread_->isFinished()) return;
  stop(std::chrono::milliseconds(0));
  const QPointer<JobController> alive(this);
  Q_EMIT stopped();
  if (alive) Q_EMIT finished();
}

void JobController::schedule_drain() {
  resume_->start();
}

void JobController::drain() {
  namespace ev = job_event;
  // A wake-up while a cut-short drain waits for its turn changes nothing: that turn comes.
  if (resume_->isActive()) return;
  const QPointer<JobController> alive(this);
  QElapsedTimer clock;
  clock.start();

  QString lines;
  int line_count = 0;
  bool progress_waiting = false;
  long long current = 0;
  long long total = 0;
  auto flush = [&] {
    if (line_count > 0) Q_EMIT log_lines(lines);
    lines.clear();
    line_count = 0;
    if (progress_waiting) Q_EMIT progress(current, total);
    progress_waiting = false;
  };
  auto add_line = [&](const std::string& line) {
    if (line_count++ > 0) lines += u'\n';
    lines += QString::fromStdString(line);
  };

  while (true) {
    if (pending_.empty()) {
      if (!queue_) break;
      pending_ = queue_->take_all();
      if (pending_.empty()) break;
    }
    if (line_count >= SLICE_MAX_LINES || clock.nsecsElapsed() >= SLICE_BUDGET_NS) {
      flush();
      schedule_drain();
      return;
    }
    const JobEvent event = std::move(pending_.front());
    pending_.pop_front();
    // The window says a stop in its own language.
    if (!std::holds_alternative<ev::Cancelled>(event)) format_log_lines(event, add_line);
    // The lines so far are shown before an outcome; a modal result dialog runs its own event loop,
    // and the events behind it are shown meanwhile.
    auto before_outcome = [&] {
      flush();
      if (!pending_.empty()) schedule_drain();
    };
    std::visit(
        Overloaded{
            [&](const ev::CueDone& cue) {
              current = cue.index;
              total = cue.total;
              progress_waiting = true;
              // The bar steps through every whole percent, as it would with one update per block.
              if (const long long percent = whole_percent(current, total);
                  percent != shown_percent_) {
                shown_percent_ = percent;
                Q_EMIT progress(current, total);
                progress_waiting = false;
              }
            },
            [&](const ev::Untranslated& kept) {
              untranslated_ = kept.count;
              total_ = kept.total;
            },
            [&](const ev::Done& done) {
              before_outcome();
              Q_EMIT succeeded(QString::fromStdString(done.out_file), untranslated_, total_);
            },
            [&](const ev::Failed& failure) {
              before_outcome();
              Q_EMIT failed(failure.reason);
            },
            [&](const ev::Cancelled&) {
              before_outcome();
              Q_EMIT stopped();
            },
            [&](const ev::Finished&) {
              before_outcome();
              cancel_grace_->stop();
              active_ = false;
              Q_EMIT finished();
            },
            // Shown by their log lines alone.
            [](const ev::OneOf<ev::InputDecoded, ev::Started, ev::ClientNotice, ev::BatchFallback,
                               ev::BatchNotRetried, ev::ServiceStopped, ev::BatchesStopped,
                               ev::PacingSlowed, ev::IrregularBlocks> auto&) {},
        },
        event);
    if (!alive) return;
  }
  flush();
}

}  // namespace kotrel

#include "job_controller.moc"
