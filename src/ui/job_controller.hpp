// Runs the window's translation job on a thread of its own and hands the job's events to the GUI
// thread. The worker only queues events and never waits for the window; the GUI thread drains
// the queue in short slices, so even a very fast job leaves room for painting and input.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <deque>
#include <memory>
#include <stop_token>
#include <string>

#include "engine/job/srt_job.hpp"

class QThread;
class QTimer;

namespace kotrel {

class TranslationClientProvider;
class JobEventQueue;

// Everything one job is given, copied at start, so the window may change or close meanwhile.
struct JobRequest {
  std::string in_file;
  std::string out_file;
  std::string target_code;
  JobOptions opts;
  std::chrono::milliseconds batch_pause = DEFAULT_BATCH_PAUSE;
};

// How long closing the window waits for a stopped job to end.
inline constexpr std::chrono::milliseconds JOB_STOP_WAIT{1000};
// How long a job asked to stop by the user is given to end before it is left to end on its own.
inline constexpr std::chrono::milliseconds JOB_CANCEL_GRACE{150};

// Lives on the GUI thread, as a child of the window, so nothing of a job reaches a window that is
// gone: the worker's wake-ups are queued signals to this object.
class JobController : public QObject {
  Q_OBJECT

 public:
  JobController(std::shared_ptr<const TranslationClientProvider> provider, QObject* parent);
  // Stops a running job as stop(JOB_STOP_WAIT) does.
  ~JobController() override;

  // Starts a job on a new thread (named "job_thread", a child of this object until it ends).
  // One job at a time: a job still running is stopped first.
  void start(JobRequest request);

  // Asks the running job to stop and waits up to `limit` for its thread to end. Returns false
  // when it is still running then: it is left to end on its own (it owns everything it uses and
  // deletes its thread object when it ends), and its later events are dropped.
  bool stop(std::chrono::milliseconds limit);

  // Asks the running job to stop and returns at once. The job ends with `stopped` and
  // `finished`; one that has not ended JOB_CANCEL_GRACE later (a request that ignores the
  // stop) is left to end on its own, writing nothing, and the controller sends those itself.
  void cancel();
  bool running() const;

 Q_SIGNALS:
  // One or more English log lines of the job, in order, joined by '\n'. A stop has none: the
  // window says it in its interface language.
  void log_lines(const QString& text);
  // Block `current` of `total` is done. Between two paints only the latest counts are sent, but
  // every whole percent the job passes is sent.
  void progress(long long current, long long total);
  // The output is written; `untranslated` of `total` blocks kept their original text.
  void succeeded(const QString& out_file, long long untranslated, long long total);
  // The job failed: `reason` holds its code and arguments.
  void failed(const kotrel::FailureReason& reason);
  // The job was stopped on request; nothing was written.
  void stopped();
  // The job's last event.
  void finished();

 private:
  void drain();
  void schedule_drain();
  void abandon_cancelled_job();

  std::shared_ptr<const TranslationClientProvider> provider_;
  QTimer* resume_;  // runs the next slice of a drain cut short
  QTimer* cancel_grace_;
  std::shared_ptr<JobEventQueue> queue_;
  // Events taken from the queue but not shown yet (GUI thread only).
  std::deque<JobEvent> pending_;
  std::stop_source stop_;
  QPointer<QThread> thread_;
  bool active_ = false;  // from start to the job's last event (or until it is left to end)
  long long shown_percent_ = 0;
  long long untranslated_ = 0;  // of the running job, from its Untranslated event
  long long total_ = 0;
};

}  // namespace kotrel
