/*
 * Puts the program's messages and questions to the user through Qt's modal boxes and file dialogs.
 * Each of these calls blocks in the dialog's own event loop until the user answers, then turns the
 * outcome into a plain value: a choice, a bool or paths. Cancelling a file dialog gives an empty
 * result, and chosen paths come back with the system's own separators. No state is kept between
 * calls.
 */
#include "ui/dialogs.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace kotrel {

void QtDialogs::show_error(QWidget* parent, const QString& title, const QString& message) {
  QMessageBox::critical(parent, title, message);
}

void QtDialogs::show_info(QWidget* parent, const QString& title, const QString& message) {
  QMessageBox::information(parent, title, message);
}

DoneChoice QtDialogs::show_done(QWidget* parent, const QString& title, const QString& message,
                                const QString& open_file_text, const QString& open_folder_text) {
  QMessageBox box(QMessageBox::Information, title, message, QMessageBox::NoButton, parent);
  QPushButton* open_file = box.addButton(open_file_text, QMessageBox::ActionRole);
  QPushButton* open_folder = box.addButton(open_folder_text, QMessageBox::ActionRole);
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  // Escape and closing the box count as Ok, so neither opens anything: the two comparisons below
  // fail and Close is returned.
  box.setEscapeButton(ok);
  box.exec();
  if (box.clickedButton() == open_file) return DoneChoice::OpenFile;
  if (box.clickedButton() == open_folder) return DoneChoice::OpenFolder;
  return DoneChoice::Close;
}

bool QtDialogs::ask(QWidget* parent, const QString& title, const QString& message,
                    const QString& yes_text, const QString& no_text) {
  QMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(yes_text, QMessageBox::YesRole);
  QPushButton* no = box.addButton(no_text, QMessageBox::NoRole);
  // Replacing a file is the answer that cannot be undone: Enter and Escape both keep it.
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  // The box owns its buttons, so the pointers are compared while it is still alive.
  return box.clickedButton() == yes;
}

QStringList QtDialogs::open_files(QWidget* parent, const QString& title,
                                  const QString& file_types) {
  // Qt's dialogs give "/" everywhere; the fields show paths as the system writes them.
  QStringList files = QFileDialog::getOpenFileNames(parent, title, QString(), file_types);
  for (QString& file : files) file = QDir::toNativeSeparators(file);
  return files;
}

void QtDialogs::open_location(const QString& path) {
  // fromLocalFile keeps characters such as # or % in a file name from being read as parts of a
  // URL.
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString QtDialogs::save_file(QWidget* parent, const QString& title, const QString& file_types,
                             const QString& default_suffix) {
  // The static getSaveFileName cannot add a default suffix, so the dialog is built here.
  QFileDialog dialog(parent, title, QString(), file_types);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QString suffix = default_suffix;
  // SRT_DEFAULT_SUFFIX ".srt" becomes "srt"; a typed name "movie" then comes back as "movie.srt".
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.front());
}

}  // namespace kotrel
