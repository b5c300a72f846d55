// Job control: the output-name suggestion, the file dialogs, the start checks, starting a job
// through the job controller and showing its reports, and saving the settings on close.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <filesystem>
#include <system_error>

#include "engine/job/job_events.hpp"
#include "engine/text/unicode_text.hpp"
#include "engine/translation/output_name.hpp"
#include "engine/translation/target_languages.hpp"
#include "engine/translation/translation_client.hpp"
#include "platform/paths.hpp"
#include "ui/dialogs.hpp"
#include "ui/interface_texts.hpp"
#include "ui/job_controller.hpp"
#include "ui/main_window.hpp"

namespace kotrel {

namespace {

const QString ERROR_TITLE = QStringLiteral("Error");
const QString OK_TITLE = QStringLiteral("OK");
const QString START_FG = QStringLiteral("#11111b");

std::string trimmed(const QString& text) {
  return trim_whitespace(text.toStdString());
}

bool path_exists(const std::string& utf8_path) {
  std::error_code ec;
  return std::filesystem::exists(platform::to_fs_path(utf8_path), ec);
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
  connect(job_controller_, &JobController::finished, this, &SRTTranslatorApp::reset_button);
}

void SRTTranslatorApp::on_input_change() {
  const std::string label = target_lang_var.get().toStdString();
  const TargetLanguage target = lookup_target(*target_languages_, label);
  const bool media = opt_media_names.get();
  const auto suggestion =
      suggest_output_path(input_var.get().toStdString(), media ? target.code : target.suffix,
                          *target_languages_, media ? NameStyle::media : NameStyle::underscore);
  if (suggestion) output_var.set(QString::fromStdString(*suggestion));
}

void SRTTranslatorApp::on_target_lang_change() {
  on_input_change();
}

void SRTTranslatorApp::browse_input() {
  const QString path = dialogs_->open_file(this, text("browse_in_title"), SRT_FILE_TYPES);
  if (!path.isEmpty()) input_var.set(path);
}

void SRTTranslatorApp::open_input(const QString& path) {
  input_var.set(path);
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
  if (same_file(in_file, out_file)) {
    dialogs_->show_error(this, ERROR_TITLE, text("err_same_file"));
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

  const std::string label = target_lang_var.get().toStdString();
  const std::string code = lookup_target(*target_languages_, label).code;
  format_header_lines(in_file, out_file, label, code,
                      [this](const std::string& line) { log(QString::fromStdString(line)); });

  JobOptions opts;
  opts.num4 = opt_num4.get();
  opts.num3 = opt_num3.get();
  opts.num2 = opt_num2.get();
  opts.clean = opt_clean.get();
  opts.layout = {opt_keep_lines.get(), opt_bilingual.get(), opt_sentences.get()};
  if (const CatalogueEntry* source = target_languages_->find(source_label()))
    opts.source_code = source->code;
  job_controller_->start(JobRequest{in_file, out_file, code, opts, batch_pause_});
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

void SRTTranslatorApp::show_job_done(const QString& out_file, long long untranslated,
                                     long long total) {
  QString message = text("success_msg") + QStringLiteral("\n\n") + out_file;
  // A file with blocks left in the original language is no plain success: say so.
  if (untranslated > 0)
    message += QStringLiteral("\n\n") + text("success_untranslated").arg(untranslated).arg(total);
  dialogs_->show_info(this, OK_TITLE, message);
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
