// The window's look besides its palette: the colours written where they are used, the fonts, and
// the widgets made and styled in the theme (labels, frames, fields, buttons with their colour
// states and hover colours, drop-down lists, Fusion with a themed arrow and check box).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kotrel {

// The language box's background.
inline const QString LANG_BOX_BG = QStringLiteral("#2a2e48");
// The start and stop buttons' text.
inline const QString START_FG = QStringLiteral("#11111b");
// The drop-down lists' text, and their arrow, border and edges.
inline const QString COMBO_FG = QStringLiteral("#ffffff");
inline const QString COMBO_EDGE = QStringLiteral("#ffcc00");
// A path field that is not in use.
inline const QString DISABLED_FG = QStringLiteral("#6c7086");
// The stop button and the bar of a failed job.
inline const QString STOP_BG = QStringLiteral("#f38ba8");
inline const QString STOP_HOVER = QStringLiteral("#f5a9bf");

// The interface face ("Segoe UI", or the next family that exists) and the log's monospaced one
// ("Consolas" ...), with the CJK and emoji faces behind them; on Windows outline faces only.
QFont ui_font(int point_size, bool bold);
QFont log_font(int point_size);

// Names `widget` and gives it `rules` in a style sheet addressed to that name, so the rules never
// reach its children.
void paint(QWidget* widget, const QString& name, const QString& rules);
QLabel* make_label(QWidget* parent, const QString& name, const QFont& font, const QString& fg,
                   const QString& bg);
QFrame* make_frame(QWidget* parent, const QString& name, const QString& bg,
                   const QString& border = QString());
QLineEdit* make_entry(QWidget* parent, const QString& name, const QString& fg, const QString& bg);
QPushButton* make_button(QWidget* parent, const QString& name, const QFont& font, const QString& fg,
                         const QString& bg, const QString& pressed_bg, const QString& padding);
QComboBox* make_combo(QWidget* parent, const QString& name, int width_chars);

// The button's background follows the pointer, while it is enabled.
void add_hover_colors(QPushButton* button, const QString& normal_bg, const QString& hover_bg);

// Makes the application's style Fusion with the drop-down arrow and the check boxes drawn in
// these colours, and on Windows keeps every font to outline faces (once; later calls change
// nothing).
void install_theme_style(const QColor& arrow, const QColor& box_edge, const QColor& box_fill,
                         const QColor& tick);

// The colours a push button shows now; the hover handlers and the start button's states change
// them.
QString button_background(const QPushButton* button);
QString button_foreground(const QPushButton* button);
void set_button_colors(QPushButton* button, const QString& background, const QString& foreground);
// Button texts are shown as given ("&" is no shortcut marker here).
void set_button_text(QAbstractButton* button, const QString& text);
QString shown_text(const QAbstractButton* button);

}  // namespace kotrel
