// Job control: the output-name suggestion, the file dialogs, the start checks, starting a job
// through the job controller and showing its reports, and saving the settings on close.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/job/job_events.hpp"
#include "engine/text/unicode_text.hpp"
#include "engine/translation/output_name.hpp"
#include "engine/translation/target_languages.hpp"
#include "engine/translation/translation_client.hpp"
#include "platform/paths.hpp"
#include "ui/dialogs.hpp"
#include "ui/failure_texts.hpp"
#include "ui/file_queue.hpp"
#include "ui/interface_texts.hpp"
#include "ui/job_controller.hpp"
#include "ui/main_window.hpp"
#include "ui/theme.hpp"

namespace kotrel {

namespace {

const QString ERROR_TITLE = QStringLiteral("Error");
const QString OK_TITLE = QStringLiteral("OK");

std::string trimmed(const QString& text) {
  return trim_whitespace(text.toStdString());
}

bool path_exists(const std::string& utf8_path) {
  std::error_code ec;
  return std::filesystem::exists(platform::to_fs_path(utf8_path), ec);
}

// Whether a job writing to this path would replace something that stands there.
bool output_exists(const std::string& utf8_path) {
  std::error_code ec;
  return std::filesystem::exists(
      std::filesystem::symlink_status(platform::to_fs_path(utf8_path), ec));
}

// The error prefix ends with a colon in every language; the log line adds its own after "]".
QString without_final_colon(QString prefix) {
  while (prefix.endsWith(u':') || prefix.endsWith(QChar(0xFF1A))) prefix.chop(1);
  return prefix;
}

// Whether both paths name one existing file, however they are spelled: another spelling of the
// path, a symlink or a hard link to it is the same file.
bool same_file(const std::string& utf8_a, const std::string& utf8_b) {
  std::error_code ec;
  const bool same =
      std::filesystem::equivalent(platform::to_fs_path(utf8_a), platform::to_fs_path(utf8_b), ec);
  return same && !ec;
}

}  // namespace

void SRTTranslatorApp::attach_job_controller() {
  job_controller_ = new JobController(provider_, this);
  job_controller_->setObjectName(QStringLiteral("job_controller"));
  connect(job_controller_, &JobController::log_lines, this, &SRTTranslatorApp::log);
  connect(job_controller_, &JobController::progress, this, &SRTTranslatorApp::update_progress);
  connect(job_controller_, &JobController::succeeded, this, &SRTTranslatorApp::show_job_done);
  connect(job_controller_, &JobController::failed, this, &SRTTranslatorApp::show_job_error);
  connect(job_controller_, &JobController::stopped, this, &SRTTranslatorApp::show_job_stopped);
  connect(job_controller_, &JobController::finished, this, &SRTTranslatorApp::on_job_finished);
  // Typing an input of one's own leaves the queue (not while it runs).
  connect(entry_input, &QLineEdit::textEdited, this, [this] {
    if (!queue_running_) clear_queue();
  });
  // A path written any other way than by the save dialog (typed, suggested) is asked for again.
  output_var.add_watcher([this] { confirmed_output_.clear(); });
  stall_timer_ = new QTimer(this);
  stall_timer_->setInterval(1000);
  connect(stall_timer_, &QTimer::timeout, this, &SRTTranslatorApp::check_stall);
}

QString SRTTranslatorApp::suggestion_for(const QString& input) const {
  const std::string label = target_lang_var.get().toStdString();
  const TargetLanguage target = lookup_target(*target_languages_, label);
  const bool media = opt_media_names.get();
  const auto suggestion =
      suggest_output_name(input.toStdString(), media ? target.code : target.suffix,
                          *target_languages_, media ? NameStyle::media : NameStyle::underscore);
  return suggestion ? QString::fromStdString(*suggestion) : QString();
}

void SRTTranslatorApp::on_input_change() {
  const QString suggestion = suggestion_for(input_var.get());
  if (!suggestion.isEmpty()) output_var.set(suggestion);
}

void SRTTranslatorApp::on_target_lang_change() {
  on_input_change();
  // The queue's outputs follow the target too, unless it is running with the one it started with.
  if (queue_running_) return;
  for (int row = 0; row < file_queue_->size(); ++row)
    file_queue_->set_output(row, suggestion_for(file_queue_->at(row).input));
}

void SRTTranslatorApp::browse_input() {
  open_inputs(dialogs_->open_files(this, text("browse_in_title"), SRT_FILE_TYPES));
}

void SRTTranslatorApp::open_input(const QString& path) {
  open_inputs({path});
}

void SRTTranslatorApp::open_inputs(const QStringList& paths) {
  if (paths.isEmpty()) return;
  // The running queue keeps its files; a single file still goes into the input field.
  if (paths.size() == 1 || queue_running_) {
    if (!queue_running_) clear_queue();
    input_var.set(paths.front());
    return;
  }
  std::vector<QueuedFile> files;
  for (const QString& path : paths) {
    QueuedFile file;
    file.input = path;
    file.output = suggestion_for(path);
    files.push_back(std::move(file));
  }
  file_queue_->set_files(std::move(files));
  // The input field shows the first file; each file's output is the queue's, not the field's.
  input_var.set(paths.front());
  entry_output->setEnabled(false);
  btn_browse_out->setEnabled(false);
  queue_frame_->show();
  grow_for_content();
}

bool SRTTranslatorApp::queue_mode() const {
  return file_queue_->size() > 1;
}

void SRTTranslatorApp::clear_queue() {
  if (file_queue_->size() == 0) return;
  file_queue_->clear();
  queue_frame_->hide();
  entry_output->setEnabled(true);
  btn_browse_out->setEnabled(true);
}

void SRTTranslatorApp::browse_output() {
  const QString path =
      dialogs_->save_file(this, text("browse_out_title"), SRT_FILE_TYPES, SRT_DEFAULT_SUFFIX);
  if (path.isEmpty()) return;
  output_var.set(path);
  confirmed_output_ = path;
}

void SRTTranslatorApp::start_processing() {
  if (queue_mode()) {
    start_queue();
    return;
  }
  const std::string in_file = trimmed(input_var.get());
  const std::string out_file = trimmed(output_var.get());
  if (in_file.empty() || !path_exists(in_file)) {
    QString message = text("err_invalid_input");
    if (!in_file.empty()) message += QStringLiteral("\n\n") + QString::fromStdString(in_file);
    dialogs_->show_error(this, ERROR_TITLE, message);
    return;
  }
  if (out_file.empty()) {
    dialogs_->show_error(this, ERROR_TITLE, text("err_invalid_output"));
    return;
  }
  if (same_file(in_file, out_file)) {
    dialogs_->show_error(this, ERROR_TITLE, text("err_same_file"));
    return;
  }
  if (!provider_->available()) {
    dialogs_->show_error(this, ERROR_TITLE, text("err_no_translator"));
    return;
  }
  // The save dialog asked before a file there was chosen; a typed or suggested path is asked here.
  const QString out_text = QString::fromStdString(out_file);
  if (output_exists(out_file) && out_text != confirmed_output_.trimmed() &&
      !dialogs_->ask(this, text("ask_overwrite_title"), text("ask_overwrite").arg(out_text),
                     text("btn_yes"), text("btn_no")))
    return;

  enter_running_state();
  start_job(in_file, out_file);
}

void SRTTranslatorApp::enter_running_state() {
  btn_start->setEnabled(false);
  set_button_colors(btn_start, BTN_BG, FG_DIM);
  set_button_text(btn_start, text("btn_start_running"));
  progress_bar->setValue(0);
  lbl_progress->setText(QStringLiteral("0%"));
  set_progress_state(QString());
  log_box->clear();
  btn_stop->setEnabled(true);
  btn_stop->show();
  stall_timer_->start();
}

void SRTTranslatorApp::start_job(const std::string& in_file, const std::string& out_file) {
  const std::string label = target_lang_var.get().toStdString();
  const std::string code = lookup_target(*target_languages_, label).code;
  format_header_lines(in_file, out_file, label, code,
                      [this](const std::string& line) { log(QString::fromStdString(line)); });

  JobOptions opts;
  opts.text_rules = {opt_num4.get(), opt_num3.get(), opt_num2.get(), opt_clean.get()};
  opts.layout = {opt_keep_lines.get(), opt_bilingual.get(), opt_sentences.get()};
  if (const CatalogueEntry* source = target_languages_->find(source_label()))
    opts.source_code = source->code;
  job_controller_->start(JobRequest{in_file, out_file, code, opts, batch_pause_});
  job_reported();
}

void SRTTranslatorApp::start_queue() {
  if (!provider_->available()) {
    dialogs_->show_error(this, ERROR_TITLE, text("err_no_translator"));
    return;
  }
  // One question for all the outputs that would be replaced.
  QStringList existing;
  for (int row = 0; row < file_queue_->size(); ++row) {
    const QString& output = file_queue_->at(row).output;
    if (output_exists(trimmed(output))) existing << output;
  }
  if (!existing.isEmpty() && !dialogs_->ask(this, text("ask_overwrite_title"),
                                            text("ask_overwrite").arg(existing.join(u'\n')),
                                            text("btn_yes"), text("btn_no")))
    return;

  for (int row = 0; row < file_queue_->size(); ++row) {
    file_queue_->set_state(row, QueuedFile::State::Waiting);
    file_queue_->set_untranslated(row, 0);
  }
  queue_running_ = true;
  queue_stopping_ = false;
  queue_row_ = -1;
  enter_running_state();
  run_next_in_queue();
}

void SRTTranslatorApp::run_next_in_queue() {
  while (++queue_row_ < file_queue_->size()) {
    const QueuedFile& file = file_queue_->at(queue_row_);
    const std::string in_file = trimmed(file.input);
    const std::string out_file = trimmed(file.output);
    // The job never writes over its input; that file fails and the others go on.
    if (out_file.empty() || same_file(in_file, out_file)) {
      file_queue_->set_state(queue_row_, QueuedFile::State::Failed, 0, text("err_same_file"));
      continue;
    }
    file_queue_->set_state(queue_row_, QueuedFile::State::Translating);
    if (queue_row_ > 0) log(QString());
    progress_bar->setValue(0);
    lbl_progress->setText(QStringLiteral("0%"));
    set_progress_state(QString());
    start_job(in_file, out_file);
    return;
  }
  finish_queue();
}

void SRTTranslatorApp::on_job_finished() {
  if (queue_running_ && !queue_stopping_) {
    run_next_in_queue();
    return;
  }
  if (queue_running_) finish_queue();
  reset_button();
}

void SRTTranslatorApp::finish_queue() {
  const bool stopped = queue_stopping_;
  queue_running_ = false;
  queue_stopping_ = false;
  if (stopped) return;  // a stop is told in the log and the list, as for a single file
  long long written = 0;
  long long failed = 0;
  long long untranslated = 0;
  for (int row = 0; row < file_queue_->size(); ++row) {
    const QueuedFile& file = file_queue_->at(row);
    written += file.state == QueuedFile::State::Done ? 1 : 0;
    failed += file.state == QueuedFile::State::Failed ? 1 : 0;
    untranslated += file.untranslated;
  }
  reset_button();
  const QString summary = text("queue_summary").arg(written).arg(failed).arg(untranslated);
  if (failed == 0) {
    dialogs_->show_info(this, OK_TITLE, text("success_msg") + QStringLiteral("\n\n") + summary);
  } else {
    dialogs_->show_error(this, ERROR_TITLE, summary);
  }
}

void SRTTranslatorApp::stop_processing() {
  if (!job_controller_->running()) return;
  btn_stop->setEnabled(false);
  job_controller_->cancel();
}

void SRTTranslatorApp::set_stall_notice_after(std::chrono::milliseconds after) {
  stall_after_ = after;
  stall_timer_->setInterval(static_cast<int>(std::clamp<long long>(after.count(), 10, 1000)));
}

void SRTTranslatorApp::job_reported() {
  since_report_.start();
  progress_bar->setTextVisible(false);
}

void SRTTranslatorApp::check_stall() {
  const qint64 waited = since_report_.elapsed();
  if (!job_controller_->running() || waited < stall_after_.count()) return;
  progress_bar->setFormat(text("waiting_service").arg(waited / 1000));
  progress_bar->setTextVisible(true);
}

void SRTTranslatorApp::set_progress_state(const QString& state) {
  if (progress_bar->property("kotrel_state").toString() == state) return;
  progress_bar->setProperty("kotrel_state", state);
  // Style-sheet rules that test a property are matched again only on a new polish.
  progress_bar->style()->unpolish(progress_bar);
  progress_bar->style()->polish(progress_bar);
  progress_bar->update();
}

void SRTTranslatorApp::log(const QString& message) {
  job_reported();
  // The log follows new lines only while it shows its end, so it can be read back meanwhile.
  QScrollBar* bar = log_box->verticalScrollBar();
  const bool at_end = bar->value() >= bar->maximum();
  QTextCursor cursor(log_box->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(message + u'\n');
  if (at_end) bar->setValue(bar->maximum());
}

void SRTTranslatorApp::update_progress(long long current, long long total) {
  job_reported();
  if (total > 0) {
    // Exact integer arithmetic: the whole part of current / total * 100.
    const long long pct = current * 100 / total;
    if (queue_running_)
      file_queue_->set_state(queue_row_, QueuedFile::State::Translating, static_cast<int>(pct));
    progress_bar->setValue(static_cast<int>(pct));
    lbl_progress->setText(QStringLiteral("%1% (%2/%3)").arg(pct).arg(current).arg(total));
  } else {
    progress_bar->setValue(0);
    lbl_progress->setText(QStringLiteral("0%"));
  }
}

void SRTTranslatorApp::show_job_done(const QString& out_file, long long untranslated,
                                     long long total) {
  if (queue_running_) {
    // The queue's files are summed up at its end.
    file_queue_->set_state(queue_row_, QueuedFile::State::Done);
    file_queue_->set_untranslated(queue_row_, untranslated);
    return;
  }
  QString message = text("success_msg") + QStringLiteral("\n\n") + out_file;
  // A file with blocks left in the original language is no plain success: say so.
  if (untranslated > 0)
    message += QStringLiteral("\n\n") + text("success_untranslated").arg(untranslated).arg(total);
  const DoneChoice choice =
      dialogs_->show_done(this, OK_TITLE, message, text("btn_open_file"), text("btn_open_folder"));
  const QFileInfo written(out_file);
  // QFileInfo gives "/" everywhere; the system's own form goes to the system.
  if (choice == DoneChoice::OpenFile)
    dialogs_->open_location(QDir::toNativeSeparators(written.absoluteFilePath()));
  if (choice == DoneChoice::OpenFolder)
    dialogs_->open_location(QDir::toNativeSeparators(written.absolutePath()));
}

void SRTTranslatorApp::show_job_error(const FailureReason& reason) {
  const QString prefix = text("err_msg");
  const QString description =
      QString::fromStdString(failure_text(current_lang.get().toStdString(), reason));
  set_progress_state(QStringLiteral("failed"));
  log(QStringLiteral("\n[") + without_final_colon(prefix) + QStringLiteral("]: ") + description);
  if (queue_running_) {
    file_queue_->set_state(queue_row_, QueuedFile::State::Failed, 0, description);
    return;
  }
  dialogs_->show_error(this, ERROR_TITLE, prefix + u' ' + description);
}

void SRTTranslatorApp::show_job_stopped() {
  set_progress_state(QStringLiteral("stopped"));
  log(QString::fromStdString(
      failure_text(current_lang.get().toStdString(), {FailureCode::cancelled})));
  if (!queue_running_) return;
  // A stop ends the whole queue: this file and those still waiting are stopped.
  queue_stopping_ = true;
  for (int row = queue_row_; row < file_queue_->size(); ++row)
    file_queue_->set_state(row, QueuedFile::State::Stopped);
}

void SRTTranslatorApp::reset_button() {
  stall_timer_->stop();
  progress_bar->setTextVisible(false);
  btn_stop->hide();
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
  choices.opt_keep_lines = opt_keep_lines.get();
  choices.opt_bilingual = opt_bilingual.get();
  choices.opt_sentences = opt_sentences.get();
  choices.source_lang = source_label();
  choices.name_style = opt_media_names.get() ? NAME_STYLE_MEDIA : NAME_STYLE_UNDERSCORE;
  save_config(choices, settings_path_);
  // A running job is asked to stop and given a moment to end; it writes nothing once stopped.
  job_controller_->stop(JOB_STOP_WAIT);
  deleteLater();
}

void SRTTranslatorApp::closeEvent(QCloseEvent* event) {
  on_close();
  event->accept();
}

}  // namespace kotrel
