// The window's queue of files: each input with its output name and its state, as a list model
// for the queue view. The window runs the files one at a time through the job controller and
// writes their states here.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

namespace kotrel {

struct QueuedFile {
  enum class State { Waiting, Translating, Done, Failed, Stopped };
  QString input;
  QString output;
  State state = State::Waiting;
  int percent = 0;             // while translating
  QString reason;              // why it failed
  long long untranslated = 0;  // blocks written in the original language
};

class FileQueue : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { INPUT_COLUMN, OUTPUT_COLUMN, STATE_COLUMN, COLUMN_COUNT };

  explicit FileQueue(QObject* parent = nullptr);

  // Replaces the queue's files; every file waits.
  void set_files(std::vector<QueuedFile> files);
  void clear();
  int size() const { return static_cast<int>(files_.size()); }
  const QueuedFile& at(int row) const { return files_.at(static_cast<std::size_t>(row)); }
  void set_output(int row, const QString& output);
  void set_state(int row, QueuedFile::State state, int percent = 0, const QString& reason = {});
  void set_untranslated(int row, long long count);
  // The interface language of the headers and the state texts.
  void set_language(const QString& language);
  // The state column's text of a row, in the current interface language.
  QString state_text(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString text(const char* key) const;
  void row_changed(int row);

  std::vector<QueuedFile> files_;
  QString language_ = QStringLiteral("English");
};

}  // namespace kotrel
