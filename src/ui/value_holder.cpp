#include "ui/value_holder.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace kotrel {

void TextVar::set(const QString& value) {
  value_ = value;
  show_in_widget();
  write(value);
}

void TextVar::write(const QString& value) {
  value_ = value;
  // A watcher may write the holder again; iterate over a copy so that stays safe.
  const auto watchers = watchers_;
  for (const auto& watcher : watchers) watcher();
}

void TextVar::show_in_widget() {
  if (entry_ && entry_->text() != value_) entry_->setText(value_);
  if (combo_) combo_->setCurrentIndex(combo_->findText(value_, Qt::MatchExactly));
}

void TextVar::bind(QLineEdit* entry) {
  entry_ = entry;
  show_in_widget();
  // textEdited, unlike textChanged, comes only from the user, so a program write is not
  // written back a second time.
  QObject::connect(entry, &QLineEdit::textEdited, entry,
                   [this](const QString& text) { write(text); });
}

void TextVar::bind(QComboBox* combo) {
  combo_ = combo;
  show_in_widget();
  // activated fires for every pick, also of the entry already shown; currentIndexChanged would
  // miss that and would also fire on program writes.
  QObject::connect(combo, &QComboBox::activated, combo,
                   [this, combo](int index) { write(combo->itemText(index)); });
}

void BoolVar::set(bool value) {
  value_ = value;
  if (box_ && box_->isChecked() != value) box_->setChecked(value);
  write(value);
}

void BoolVar::write(bool value) {
  value_ = value;
  const auto watchers = watchers_;
  for (const auto& watcher : watchers) watcher();
}

void BoolVar::bind(QCheckBox* box) {
  box_ = box;
  box->setChecked(value_);
  // clicked comes only from the user (mouse or keyboard), never from setChecked.
  QObject::connect(box, &QCheckBox::clicked, box, [this](bool checked) { write(checked); });
}

}  // namespace kotrel
