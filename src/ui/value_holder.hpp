// Observable values bound two-way to one widget: the widget shows the value, a user change writes
// it back, a program write updates the widget, and watchers run after every write (also of an
// equal value).
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kotrel {

class TextVar {
 public:
  explicit TextVar(QString initial = QString()) : value_(std::move(initial)) {}
  TextVar(const TextVar&) = delete;
  TextVar& operator=(const TextVar&) = delete;

  const QString& get() const noexcept { return value_; }
  // A program write: updates the bound widget, then runs the watchers.
  void set(const QString& value);
  void add_watcher(std::function<void()> watcher) { watchers_.push_back(std::move(watcher)); }

  // Typing (and paste, cut, undo) in the entry writes the value.
  void bind(QLineEdit* entry);
  // A pick in the list writes the picked entry, also when it is the one already shown; a value
  // that is not in the list shows as no selection.
  void bind(QComboBox* combo);

 private:
  void write(const QString& value);
  void show_in_widget();

  QString value_;
  std::vector<std::function<void()>> watchers_;
  QLineEdit* entry_ = nullptr;
  QComboBox* combo_ = nullptr;
};

class BoolVar {
 public:
  explicit BoolVar(bool initial = false) : value_(initial) {}
  BoolVar(const BoolVar&) = delete;
  BoolVar& operator=(const BoolVar&) = delete;

  bool get() const noexcept { return value_; }
  void set(bool value);
  void add_watcher(std::function<void()> watcher) { watchers_.push_back(std::move(watcher)); }
  // A tick or untick by the user writes the value.
  void bind(QCheckBox* box);

 private:
  void write(bool value);

  bool value_;
  std::vector<std::function<void()>> watchers_;
  QCheckBox* box_ = nullptr;
};

}  // namespace kotrel
