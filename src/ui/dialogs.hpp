// The window's modal dialogs behind a small interface, so window tests can answer them instead of
// blocking on them.
#pragma once

#include <QString>

class QWidget;

namespace kotrel {

// File types of both file dialogs, in this order.
inline const QString SRT_FILE_TYPES = QStringLiteral("SRT Subtitle Files (*.srt);;All Files (*.*)");
inline const QString SRT_DEFAULT_SUFFIX = QStringLiteral(".srt");

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void show_error(QWidget* parent, const QString& title, const QString& message) = 0;
  virtual void show_info(QWidget* parent, const QString& title, const QString& message) = 0;
  // The chosen path, or an empty text when the user cancels.
  virtual QString open_file(QWidget* parent, const QString& title, const QString& file_types) = 0;
  virtual QString save_file(QWidget* parent, const QString& title, const QString& file_types,
                            const QString& default_suffix) = 0;
};

// The product's dialogs: QMessageBox and QFileDialog.
class QtDialogs : public Dialogs {
 public:
  void show_error(QWidget* parent, const QString& title, const QString& message) override;
  void show_info(QWidget* parent, const QString& title, const QString& message) override;
  QString open_file(QWidget* parent, const QString& title, const QString& file_types) override;
  QString save_file(QWidget* parent, const QString& title, const QString& file_types,
                    const QString& default_suffix) override;
};

}  // namespace kotrel
