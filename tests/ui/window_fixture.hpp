// Shared set-up of the window tests: one QApplication on the offscreen platform, dialogs answered
// by the test, a fixture that builds the real window with fakes, and event-loop helpers.
#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/translation/target_languages.hpp"
#include "support/fake_client.hpp"
#include "support/temp_dir.hpp"
#include "ui/dialogs.hpp"
#include "ui/main_window.hpp"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSignalSpy;

// Failures show texts as text, not as lists of code units.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kotrel::test {

// Records every dialog and answers the file dialogs from queues (an empty queue cancels).
class FakeDialogs : public Dialogs {
 public:
  struct Shown {
    std::string kind;  // "error", "info", "open", "save"
    QString title;
    QString text;  // message, or the file types of a file dialog
    QString suffix;
  };

  void show_error(QWidget*, const QString& title, const QString& message) override {
    shown.push_back({"error", title, message, {}});
  }
  void show_info(QWidget*, const QString& title, const QString& message) override {
    shown.push_back({"info", title, message, {}});
  }
  // The success dialog is recorded as "info"; it answers `done_choice`.
  DoneChoice show_done(QWidget*, const QString& title, const QString& message,
                       const QString& open_file_text, const QString& open_folder_text) override {
    shown.push_back({"info", title, message, {}});
    done_buttons = {open_file_text, open_folder_text};
    return done_choice;
  }
  // Answers from `ask_answers`; with none left, No.
  bool ask(QWidget*, const QString& title, const QString& message, const QString& yes_text,
           const QString& no_text) override {
    shown.push_back({"ask", title, message, {}});
    ask_buttons = {yes_text, no_text};
    if (ask_answers.empty()) return false;
    const bool answer = ask_answers.front();
    ask_answers.pop_front();
    return answer;
  }
  QStringList open_files(QWidget*, const QString& title, const QString& file_types) override {
    shown.push_back({"open", title, file_types, {}});
    if (open_answers.empty()) return {};
    QStringList answer = open_answers.front();
    open_answers.pop_front();
    return answer;
  }
  void open_location(const QString& path) override { opened.push_back(path); }
  QString save_file(QWidget*, const QString& title, const QString& file_types,
                    const QString& default_suffix) override {
    shown.push_back({"save", title, file_types, default_suffix});
    return next(save_answers);
  }

  std::vector<Shown> shown;
  std::deque<QStringList> open_answers;
  std::deque<QString> save_answers;
  std::deque<bool> ask_answers;
  DoneChoice done_choice = DoneChoice::Close;
  QStringList done_buttons;
  QStringList ask_buttons;
  std::vector<QString> opened;

 private:
  static QString next(std::deque<QString>& answers) {
    if (answers.empty()) return QString();
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Holds a job's client inside translate_list until the test opens it.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return open_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  bool entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
  bool entered_ = false;
};

// Qt Test's wait: runs the event loop until `done` holds or the timeout passes; returns whether it
// holds. The timeout is generous, so a busy machine only makes a test slower. (QTRY_VERIFY would
// do the same wait, but its failures go to Qt Test's log, which GoogleTest never sees.)
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Runs the posted work that is due now, deferred deletes included.
void pump();

// What a user does: replaces an entry's text by typing it key by key, picks a list entry.
void type_into(QLineEdit* entry, const QString& text);
// Replaces an entry's text by pasting it, so that it arrives in one edit: what a user does with a
// text that cannot be typed (a tab) or that must not pass through partial states.
void paste_into(QLineEdit* entry, const QString& text);
void pick(QComboBox* combo, const QString& entry);

// The first argument, as a number, of every signal a spy recorded.
QList<int> ints_of(const QSignalSpy& spy);

QString q(const std::string& utf8);
// The names in a folder, sorted: what a job left behind.
std::vector<std::string> names_in(const std::filesystem::path& folder);
QString ui(const char* language, const char* key);

class WindowTest : public ::testing::Test {
 protected:
  ~WindowTest() override;

  // The real window with the scripted client, or with `provider` when one is given.
  SRTTranslatorApp& make_window(std::shared_ptr<const TranslationClientProvider> provider = {},
                                std::chrono::milliseconds batch_pause = {});
  SRTTranslatorApp& w() { return *window; }
  // The window's widget with this object name (its member name); throws, failing the test, when
  // the window does not hold exactly one.
  template <class Widget>
  Widget* find(const char* name) const {
    const QList<Widget*> found = window->findChildren<Widget*>(QString::fromLatin1(name));
    if (found.size() != 1)
      throw std::logic_error(std::to_string(found.size()) + " widgets named " + name);
    return found.front();
  }
  // The thread of the window's job while it exists (it deletes itself when the job has ended).
  QPointer<QThread> job_thread() const;
  // Waits until the window's job thread has ended and its reports have been handled.
  bool finish_jobs();
  QStringList log_lines() const;  // the log's lines, without the empty line after the last one
  // Blocks the next job inside its first batch call until the gate is opened.
  std::shared_ptr<Gate> hold_jobs();
  std::string write_srt(const std::string& name, int cues);

  TempDir dir;
  std::shared_ptr<FakeScript> script = std::make_shared<FakeScript>();
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  std::shared_ptr<const TargetCatalogue> catalogue =
      std::make_shared<const TargetCatalogue>(fallback_target_languages());
  std::string settings_file = dir.file("settings/KotrelSRTTranslator/config.json");
  QPointer<SRTTranslatorApp> window;
  std::vector<std::shared_ptr<Gate>> gates;
};

}  // namespace kotrel::test
