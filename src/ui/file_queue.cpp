/*
 * Holds the rows of the file queue and tells attached views which cells to read again. The setters
 * change files_ and then emit the model's signals; views come back through data(), which takes the
 * row from at() and its wording from state_text(). Texts are looked up in language_ at each read
 * and not stored, so a language change needs only signals. A row out of range makes the setters
 * throw std::out_of_range.
 */
#include "ui/file_queue.hpp"

#include <QFileInfo>

#include "ui/interface_texts.hpp"

namespace kotrel {

FileQueue::FileQueue(QObject* parent) : QAbstractTableModel(parent) {}

void FileQueue::set_files(std::vector<QueuedFile> files) {
  beginResetModel();
  files_ = std::move(files);
  endResetModel();
}

void FileQueue::clear() {
  set_files({});
}

void FileQueue::set_output(int row, const QString& output) {
  files_.at(static_cast<std::size_t>(row)).output = output;
  row_changed(row);
}

void FileQueue::set_state(int row, QueuedFile::State state, int percent, const QString& reason) {
  QueuedFile& file = files_.at(static_cast<std::size_t>(row));
  // Repeated progress reports, such as 40 percent twice, cause no repaint. The defaults also
  // count: set_state(row, Done) puts percent back to 0 and empties the reason.
  if (file.state == state && file.percent == percent && file.reason == reason) return;
  file.state = state;
  file.percent = percent;
  file.reason = reason;
  row_changed(row);
}

void FileQueue::set_untranslated(int row, long long count) {
  // No column shows this count, so no signal is needed.
  files_.at(static_cast<std::size_t>(row)).untranslated = count;
}

void FileQueue::set_language(const QString& language) {
  language_ = language;
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
  // With an empty queue the last row would be -1, which gives no valid index to signal.
  if (!files_.empty()) Q_EMIT dataChanged(index(0, STATE_COLUMN), index(size() - 1, STATE_COLUMN));
}

QString FileQueue::text(const char* key) const {
  const std::string language = language_.toStdString();
  return QString::fromStdString(ui_text(effective_language(language), key));
}

QString FileQueue::state_text(int row) const {
  const QueuedFile& file = at(row);
  switch (file.state) {
    case QueuedFile::State::Waiting:
      return text("state_waiting");
    case QueuedFile::State::Translating:
      // With 40 the English "translating %1%" becomes "translating 40%"; the last % is plain text.
      return text("state_running").arg(file.percent);
    case QueuedFile::State::Done:
      return text("state_done");
    case QueuedFile::State::Failed:
      return text("state_failed").arg(file.reason);
    case QueuedFile::State::Stopped:
      return text("state_stopped");
  }
  return {};
}

void FileQueue::row_changed(int row) {
  Q_EMIT dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1));
}

int FileQueue::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  return parent.isValid() ? 0 : size();
}

int FileQueue::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant FileQueue::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= size()) return {};
  const QueuedFile& file = at(index.row());
  if (role == Qt::DisplayRole) {
    // The names fit the narrow columns; the full paths show as tool tips.
    if (index.column() == INPUT_COLUMN) return QFileInfo(file.input).fileName();
    if (index.column() == OUTPUT_COLUMN) return QFileInfo(file.output).fileName();
    return state_text(index.row());
  }
  if (role == Qt::ToolTipRole) {
    if (index.column() == INPUT_COLUMN) return file.input;
    if (index.column() == OUTPUT_COLUMN) return file.output;
    return state_text(index.row());
  }
  return {};
}

QVariant FileQueue::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == INPUT_COLUMN) return text("col_file");
  if (section == OUTPUT_COLUMN) return text("col_output");
  if (section == STATE_COLUMN) return text("col_state");
  return {};
}

}  // namespace kotrel
