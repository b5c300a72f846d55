#include "ui/dialogs.hpp"

#include <QFileDialog>
#include <QMessageBox>

namespace kotrel {

void QtDialogs::show_error(QWidget* parent, const QString& title, const QString& message) {
  QMessageBox::critical(parent, title, message);
}

void QtDialogs::show_info(QWidget* parent, const QString& title, const QString& message) {
  QMessageBox::information(parent, title, message);
}

QString QtDialogs::open_file(QWidget* parent, const QString& title, const QString& file_types) {
  return QFileDialog::getOpenFileName(parent, title, QString(), file_types);
}

QString QtDialogs::save_file(QWidget* parent, const QString& title, const QString& file_types,
                             const QString& default_suffix) {
  // The static getSaveFileName cannot add a default suffix, so the dialog is built here.
  QFileDialog dialog(parent, title, QString(), file_types);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QString suffix = default_suffix;
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.front();
}

}  // namespace kotrel
