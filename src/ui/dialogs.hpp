// The window's modal dialogs behind a small interface, so window tests can answer them instead of
// blocking on them.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kotrel {

// File types of both file dialogs, in this order.
inline const QString SRT_FILE_TYPES = QStringLiteral("SRT Subtitle Files (*.srt);;All Files (*.*)");
inline const QString SRT_DEFAULT_SUFFIX = QStringLiteral(".srt");

// What the user chose in the dialog after a successful job.
enum class DoneChoice { Close, OpenFile, OpenFolder };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void show_error(QWidget* parent, const QString& title, const QString& message) = 0;
  virtual void show_info(QWidget* parent, const QString& title, const QString& message) = 0;
  // The information dialog after a successful job, with two more buttons: open the written file,
  // open its folder.
  virtual DoneChoice show_done(QWidget* parent, const QString& title, const QString& message,
                               const QString& open_file_text, const QString& open_folder_text) = 0;
  // A question with two answers; true for `yes_text`. Escape and closing answer `no_text`.
  virtual bool ask(QWidget* parent, const QString& title, const QString& message,
                   const QString& yes_text, const QString& no_text) = 0;
  // The chosen paths (several may be picked), or none when the user cancels.
  virtual QStringList open_files(QWidget* parent, const QString& title,
                                 const QString& file_types) = 0;
  // The chosen path, or an empty text when the user cancels. The dialog itself asks before an
  // existing file is chosen.
  virtual QString save_file(QWidget* parent, const QString& title, const QString& file_types,
                            const QString& default_suffix) = 0;
  // Opens a file or folder with the desktop's program for it.
  virtual void open_location(const QString& path) = 0;
};

// The product's dialogs: QMessageBox and QFileDialog.
class QtDialogs : public Dialogs {
 public:
  void show_error(QWidget* parent, const QString& title, const QString& message) override;
  void show_info(QWidget* parent, const QString& title, const QString& message) override;
  DoneChoice show_done(QWidget* parent, const QString& title, const QString& message,
                       const QString& open_file_text, const QString& open_folder_text) override;
  bool ask(QWidget* parent, const QString& title, const QString& message, const QString& yes_text,
           const QString& no_text) override;
  QStringList open_files(QWidget* parent, const QString& title, const QString& file_types) override;
  QString save_file(QWidget* parent, const QString& title, const QString& file_types,
                    const QString& default_suffix) override;
  void open_location(const QString& path) override;
};

}  // namespace kotrel
