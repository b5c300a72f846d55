#include "ui/file_drop.hpp"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "ui/main_window.hpp"

namespace kotrel {

namespace {

// Accepts a drag or drop that carries a file and opens the file on a drop; returns whether it did.
bool take_file(SRTTranslatorApp& window, QDropEvent* event) {
  const QStringList files = dropped_files(event->mimeData());
  if (files.isEmpty()) return false;
  event->acceptProposedAction();
  if (event->type() == QEvent::Drop) window.open_inputs(files);
  return true;
}

bool is_drag_or_drop(const QEvent* event) {
  return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop;
}

}  // namespace

QStringList dropped_files(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    // In the form the system shows paths in (backslashes on Windows), as typed or opened ones.
    const QString path = QDir::toNativeSeparators(url.toLocalFile());
    if (QFileInfo(path).isFile() && !files.contains(path)) files << path;
  }
  return files;
}

void SRTTranslatorApp::accept_file_drops() {
  setAcceptDrops(true);
  // The path fields and the log take text drops of their own and would swallow a file dragged
  // onto them; the window looks at those drags first and keeps the ones that carry a file.
  for (QWidget* child : findChildren<QWidget*>()) {
    if (child->acceptDrops()) child->installEventFilter(this);
  }
}

void SRTTranslatorApp::dragEnterEvent(QDragEnterEvent* event) {
  if (!take_file(*this, event)) event->ignore();
}

void SRTTranslatorApp::dragMoveEvent(QDragMoveEvent* event) {
  if (!take_file(*this, event)) event->ignore();
}

void SRTTranslatorApp::dropEvent(QDropEvent* event) {
  if (!take_file(*this, event)) event->ignore();
}

bool SRTTranslatorApp::eventFilter(QObject* watched, QEvent* event) {
  if (is_drag_or_drop(event) && watched != this &&
      take_file(*this, static_cast<QDropEvent*>(event)))
    return true;
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace kotrel
