#include "ui/theme.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace kotrel {

namespace {

// "Segoe UI" and "Consolas" are the Windows faces; elsewhere the next family that exists is
// used, and the CJK and emoji faces cover the Chinese texts and the symbols in the labels.
QStringList with_fallbacks(const QString& first, QFontDatabase::SystemFont kind,
                           const QStringList& common) {
  QStringList families{first};
  families << common;
  const QString system_family = QFontDatabase::systemFont(kind).family();
  if (!system_family.isEmpty() && !families.contains(system_family)) families << system_family;
  families << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Noto Color Emoji");
  return families;
}

// On Windows only outline faces are taken, for the window's fonts and Qt's own dialogs alike.
// Windows' emoji face is an outline one; a bitmap-only colour emoji face (as Wine offers from
// the host) has no outline metrics, which Qt's Windows font engine reads anyway: it crashes or
// makes every row with a symbol many times too tall.
void keep_to_outline_faces([[maybe_unused]] QFont& font) {
#ifdef Q_OS_WIN
  font.setStyleStrategy(QFont::ForceOutline);
#endif
}

// Push buttons keep their colours and paddings as properties, so a colour change rebuilds the
// whole rule set and the pressed colours stay.
void restyle_button(QPushButton* button) {
  button->setStyleSheet(
      QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; padding: %3; }"
                     "QPushButton:pressed { background-color: %4; color: %5; }")
          .arg(button->property("kotrel_bg").toString(), button->property("kotrel_fg").toString(),
               button->property("kotrel_padding").toString(),
               button->property("kotrel_pressed_bg").toString(),
               button->property("kotrel_pressed_fg").toString()));
}

// Runs the hover handlers of one button: the background follows the pointer, but only while the
// button is enabled, so a running start button keeps the colours it was given.
class HoverEffect : public QObject {
 public:
  HoverEffect(QPushButton* button, QString normal_bg, QString hover_bg)
      : QObject(button),
        button_(button),
        normal_bg_(std::move(normal_bg)),
        hover_bg_(std::move(hover_bg)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == button_) {
      if (event->type() == QEvent::Enter) on_enter();
      if (event->type() == QEvent::Leave) on_leave();
    }
    return false;
  }

 private:
  void on_enter() {
    if (button_->isEnabled()) set_button_colors(button_, hover_bg_, button_foreground(button_));
  }
  void on_leave() {
    if (button_->isEnabled()) set_button_colors(button_, normal_bg_, button_foreground(button_));
  }

  QPushButton* button_;
  QString normal_bg_;
  QString hover_bg_;
};

// Fusion with the drop-down lists' arrow drawn in the theme colour (style sheets can colour the
// arrow only through an image).
class ThemeStyle : public QProxyStyle {
 public:
  ThemeStyle(QStyle* base, QColor arrow, QColor box_edge, QColor box_fill, QColor tick)
      : QProxyStyle(base), arrow_(arrow), box_edge_(box_edge), box_fill_(box_fill), tick_(tick) {}

  // A style sheet can colour the drop-down arrow only through an image; without one it asks the
  // base style for the arrow, drawn here as a flat triangle in the theme colour.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_IndicatorArrowDown && qobject_cast<const QComboBox*>(widget)) {
      const QRectF r = option->rect;
      const qreal half = std::clamp(std::min(r.width(), r.height()) / 3.0, 2.0, 5.0);
      const QPointF c = r.center();
      const QPointF points[] = {{c.x() - half, c.y() - half / 2},
                                {c.x() + half, c.y() - half / 2},
                                {c.x(), c.y() + half / 2 + 1}};
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(Qt::NoPen);
      painter->setBrush(arrow_);
      painter->drawPolygon(points, 3);
      painter->restore();
      return;
    }
    if (element == PE_IndicatorCheckBox && qobject_cast<const QCheckBox*>(widget)) {
      // The base style's box is nearly invisible on the dark option card.
      const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(QPen(box_edge_, 1));
      painter->setBrush(box_fill_);
      painter->drawRoundedRect(box, 2, 2);
      if (option->state & State_On) {
        painter->setPen(QPen(tick_, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{box.left() + box.width() * 0.22, box.top() + box.height() * 0.52},
                                {box.left() + box.width() * 0.42, box.top() + box.height() * 0.72},
                                {box.left() + box.width() * 0.78, box.top() + box.height() * 0.28}};
        painter->drawPolyline(tick, 3);
      }
      painter->restore();
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

 private:
  QColor arrow_;
  QColor box_edge_;
  QColor box_fill_;
  QColor tick_;
};

}  // namespace

QFont ui_font(int point_size, bool bold) {
  QFont font;
  font.setFamilies(with_fallbacks(QStringLiteral("Segoe UI"), QFontDatabase::GeneralFont,
                                  {QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")}));
  font.setPointSize(point_size);
  font.setBold(bold);
  keep_to_outline_faces(font);
  return font;
}

QFont log_font(int point_size) {
  QFont font;
  font.setFamilies(
      with_fallbacks(QStringLiteral("Consolas"), QFontDatabase::FixedFont,
                     {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono")}));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(point_size);
  keep_to_outline_faces(font);
  return font;
}

// Labels and plain frames get their colours through a style sheet addressed to their object
// name, so the rule never reaches their children.
void paint(QWidget* widget, const QString& name, const QString& rules) {
  widget->setObjectName(name);
  widget->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(name, rules));
}

QLabel* make_label(QWidget* parent, const QString& name, const QFont& font, const QString& fg,
                   const QString& bg) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  paint(label, name, QStringLiteral("color: %1; background-color: %2;").arg(fg, bg));
  return label;
}

QFrame* make_frame(QWidget* parent, const QString& name, const QString& bg, const QString& border) {
  auto* frame = new QFrame(parent);
  paint(frame, name,
        QStringLiteral("background-color: %1; %2").arg(bg, border.isEmpty() ? QString() : border));
  return frame;
}

QLineEdit* make_entry(QWidget* parent, const QString& name, const QString& fg, const QString& bg) {
  auto* entry = new QLineEdit(parent);
  entry->setFont(ui_font(10, false));
  // The text colour is also the colour of the insertion cursor.
  paint(entry, name,
        QStringLiteral("color: %1; background-color: %2; border: none; padding: 6px 2px;")
            .arg(fg, bg));
  // A field that is not used (the output while the queue holds several files) looks it.
  entry->setStyleSheet(entry->styleSheet() +
                       QStringLiteral(" #%1:disabled { color: %2; }").arg(name, DISABLED_FG));
  return entry;
}

QPushButton* make_button(QWidget* parent, const QString& name, const QFont& font, const QString& fg,
                         const QString& bg, const QString& pressed_bg, const QString& padding) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFont(font);
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  button->setProperty("kotrel_bg", bg);
  button->setProperty("kotrel_fg", fg);
  button->setProperty("kotrel_pressed_bg", pressed_bg);
  button->setProperty("kotrel_pressed_fg", fg);
  button->setProperty("kotrel_padding", padding);
  restyle_button(button);
  return button;
}

QComboBox* make_combo(QWidget* parent, const QString& name, int width_chars) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(false);
  combo->setFont(ui_font(10, true));
  combo->setMinimumContentsLength(width_chars);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The arrow button's bevel takes its light and dark edges from these roles.
  QPalette edges = combo->palette();
  for (auto role :
       {QPalette::Light, QPalette::Midlight, QPalette::Dark, QPalette::Mid, QPalette::Shadow})
    edges.setColor(role, QColor(COMBO_EDGE));
  combo->setPalette(edges);
  return combo;
}

void add_hover_colors(QPushButton* button, const QString& normal_bg, const QString& hover_bg) {
  button->installEventFilter(new HoverEffect(button, normal_bg, hover_bg));
}

void install_theme_style(const QColor& arrow, const QColor& box_edge, const QColor& box_fill,
                         const QColor& tick) {
  // Fusion honours style-sheet borders and edge colours on every element.
  if (dynamic_cast<ThemeStyle*>(QApplication::style())) return;
#ifdef Q_OS_WIN
  QFont application_font = QApplication::font();
  keep_to_outline_faces(application_font);
  QApplication::setFont(application_font);
#endif
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(new ThemeStyle(fusion, arrow, box_edge, box_fill, tick));
}

QString button_background(const QPushButton* button) {
  return button->property("kotrel_bg").toString();
}

QString button_foreground(const QPushButton* button) {
  return button->property("kotrel_fg").toString();
}

void set_button_colors(QPushButton* button, const QString& background, const QString& foreground) {
  if (button_background(button) == background && button_foreground(button) == foreground) return;
  button->setProperty("kotrel_bg", background);
  button->setProperty("kotrel_fg", foreground);
  restyle_button(button);
}

void set_button_text(QAbstractButton* button, const QString& text) {
  // A single "&" would mark a keyboard shortcut and vanish from the shown text.
  QString escaped = text;
  escaped.replace(u'&', QStringLiteral("&&"));
  button->setText(escaped);
}

QString shown_text(const QAbstractButton* button) {
  QString text = button->text();
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return text;
}

}  // namespace kotrel
