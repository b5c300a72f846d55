// The program's one window: palette, value holders, themed widget tree, interface language, and
// the job-control operations that start a translation job and show its reports.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <chrono>
#include <memory>
#include <string>

#include "engine/job/srt_job.hpp"
#include "settings/settings.hpp"
#include "ui/theme.hpp"
#include "ui/value_holder.hpp"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QPalette;
class QRect;
class QTimer;
class QTranslator;
class QTreeView;

namespace kotrel {

class Dialogs;
class FileQueue;
class JobController;
class TargetCatalogue;
class TranslationClientProvider;

// Qt's own texts (file dialogs, standard buttons) for `locale`: the qtbase_<locale>.qm in
// translations/ beside the program, where the Windows installation puts it, or else in Qt's
// folder; empty when neither has it.
QString qt_translation_file(const QString& locale);

class SRTTranslatorApp : public QMainWindow {
  Q_OBJECT

 public:
  // The seams: the translation client provider (shared with running jobs), the catalogue built
  // at start, the dialogs, the settings file and the pause after each batch of a job.
  SRTTranslatorApp(std::shared_ptr<const TranslationClientProvider> provider,
                   std::shared_ptr<const TargetCatalogue> target_languages,
                   std::shared_ptr<Dialogs> dialogs, std::string settings_path,
                   std::chrono::milliseconds batch_pause = DEFAULT_BATCH_PAUSE,
                   QWidget* parent = nullptr);
  ~SRTTranslatorApp() override;

  void setup_styles();
  void build_ui();
  void add_hover_effect(QPushButton* widget, const QString& normal_bg, const QString& hover_bg);
  void apply_language();

  // Job control.
  void on_input_change();
  void on_target_lang_change();
  void browse_input();
  void browse_output();
  void start_processing();
  void log(const QString& message);
  void update_progress(long long current, long long total);
  void reset_button();
  void on_close();
  // Asks the running job to stop through the job controller; the window is ready again as soon
  // as the job has ended (or has been left to end on its own, see JobController::cancel).
  void stop_processing();
  // Makes the window fit a screen area smaller than its default size (called before it is first
  // shown, with the screen's available area).
  void fit_into(const QRect& available);
  // After how long without a report of the running job the window says that it waits for the
  // translation service.
  void set_stall_notice_after(std::chrono::milliseconds after);
  // The window's side of a job's outcome reports (run on the GUI thread).
  void show_job_done(const QString& out_file, long long untranslated, long long total);
  void show_job_error(const FailureReason& reason);
  void show_job_stopped();
  // A file handed to the program (its one start argument, or a drop from the file manager): the
  // path goes into the input field as if typed there, so the output is suggested; nothing starts.
  void open_input(const QString& path);
  // Several files (picked together, dropped together, given as arguments) fill the queue, which
  // START then runs one file after another; a single file is opened as open_input does.
  void open_inputs(const QStringList& paths);

  // Palette.
  const QString BG_MAIN = QStringLiteral("#1e1e2e");
  const QString BG_CARD = QStringLiteral("#27273a");
  const QString BG_OPT_CARD = QStringLiteral("#1e1e2e");
  const QString BG_INPUT = QStringLiteral("#181825");
  const QString FG_TEXT = QStringLiteral("#cdd6f4");
  const QString FG_DIM = QStringLiteral("#a6adc8");
  const QString ACCENT_BLUE = QStringLiteral("#89b4fa");
  const QString ACCENT_CYAN = QStringLiteral("#7dcfff");
  const QString ACCENT_GREEN = QStringLiteral("#a6e3a1");
  const QString ACCENT_GREEN_HOVER = QStringLiteral("#bbf0b6");
  const QString BTN_BG = QStringLiteral("#313244");
  const QString BTN_HOVER = QStringLiteral("#45475a");
  const QString LANG_LABEL_FG = QStringLiteral("#ffcc00");
  const QString COMBO_BG = QStringLiteral("#333c57");

  SettingsMap saved_cfg;

  // Value holders.
  TextVar input_var;
  TextVar output_var;
  TextVar current_lang;
  TextVar target_lang_var;
  BoolVar opt_num4;
  BoolVar opt_num3;
  BoolVar opt_num2;
  BoolVar opt_clean;
  // The translation options; the source language is the pick of cb_source_lang (index 0:
  // automatic detection).
  BoolVar opt_keep_lines;
  BoolVar opt_bilingual;
  BoolVar opt_sentences;
  BoolVar opt_media_names;

  // Widgets (owned by the widget tree).
  QLabel* lbl_header = nullptr;
  QLabel* lbl_lang = nullptr;
  QComboBox* cb_lang = nullptr;
  QLabel* lbl_input = nullptr;
  QLineEdit* entry_input = nullptr;
  QPushButton* btn_browse_in = nullptr;
  QLabel* lbl_target_lang = nullptr;
  QComboBox* cb_target_lang = nullptr;
  QLabel* lbl_output = nullptr;
  QLineEdit* entry_output = nullptr;
  QPushButton* btn_browse_out = nullptr;
  QLabel* lbl_options_title = nullptr;
  QFrame* opt_card_frame = nullptr;
  QCheckBox* cb1 = nullptr;
  QCheckBox* cb2 = nullptr;
  QCheckBox* cb3 = nullptr;
  QCheckBox* cb4 = nullptr;
  QLabel* lbl_translation_options = nullptr;
  QFrame* trans_card_frame = nullptr;
  QCheckBox* cb_keep_lines = nullptr;
  QCheckBox* cb_bilingual = nullptr;
  QCheckBox* cb_sentences = nullptr;
  QCheckBox* cb_media_names = nullptr;
  QLabel* lbl_source_lang = nullptr;
  QComboBox* cb_source_lang = nullptr;
  QPushButton* btn_start = nullptr;
  QProgressBar* progress_bar = nullptr;
  QLabel* lbl_progress = nullptr;
  // Shown beside the progress label while a job runs.
  QPushButton* btn_stop = nullptr;
  // The queue of files with their outputs and states; shown while it holds several files.
  QTreeView* queue_view = nullptr;
  QLabel* lbl_log = nullptr;
  QPlainTextEdit* log_box = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Dropping a local file anywhere on the window, the path fields included, opens it.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString text(const char* key) const;
  // The label of the picked source language; empty for automatic detection.
  std::string source_label() const;
  // Creates the job controller and routes its signals to the operations above.
  void attach_job_controller();
  // Lets the window and its path fields take files dropped from a file manager.
  void accept_file_drops();
  // Loads Qt's own translations (its file dialogs and standard buttons) for the interface
  // language where the system has them.
  void load_qt_translations();
  // "failed" or "stopped" colours the bar's filled part; an empty state is the normal colour.
  void set_progress_state(const QString& state);
  // Marks that the job reported something, and shows the wait for the service when it has not
  // for a while.
  void job_reported();
  void check_stall();
  // The dark colours of the scroll bars.
  QPalette scroll_bar_palette() const;
  // Makes the window as tall as its content wants, as far as the screen allows (when the queue
  // appears).
  void grow_for_content();
  // The output name suggested for one input, or an empty text when there is none.
  QString suggestion_for(const QString& input) const;
  // The running state of the start button, the cleared log and progress, the Stop button.
  void enter_running_state();
  void start_job(const std::string& in_file, const std::string& out_file);
  // The queue: whether it holds several files, starting it, its next file, its end.
  bool queue_mode() const;
  void clear_queue();
  void start_queue();
  void run_next_in_queue();
  void on_job_finished();
  void finish_queue();

  std::shared_ptr<const TranslationClientProvider> provider_;
  std::shared_ptr<const TargetCatalogue> target_languages_;
  std::shared_ptr<Dialogs> dialogs_;
  std::string settings_path_;
  std::chrono::milliseconds batch_pause_;
  std::string first_source_label_;  // the saved source language, picked when the list is built
  JobController* job_controller_ = nullptr;  // a child of the window
  // The output path last chosen in the save dialog, which asked before replacing a file itself.
  QString confirmed_output_;
  QTimer* stall_timer_ = nullptr;
  QElapsedTimer since_report_;
  std::chrono::milliseconds stall_after_{5000};
  QTranslator* qt_translator_ = nullptr;
  FileQueue* file_queue_ = nullptr;
  QWidget* queue_frame_ = nullptr;
  int queue_row_ = -1;  // the file being translated
  bool queue_running_ = false;
  bool queue_stopping_ = false;
};

}  // namespace kotrel
