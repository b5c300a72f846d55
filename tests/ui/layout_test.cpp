// The window's layout in every interface language: nothing overlaps or is squeezed at the minimum
// size, the progress label holds the widest count, and a small screen gets a window inside it.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>

#include "ui/interface_texts.hpp"
#include "window_fixture.hpp"

namespace kotrel::test {
namespace {

using LayoutTest = WindowTest;

// The widgets a user reads or uses, as rectangles in the window.
std::vector<std::pair<QString, QRect>> shown_widgets(const SRTTranslatorApp& app) {
  std::vector<std::pair<QString, QRect>> found;
  for (QWidget* widget : app.findChildren<QWidget*>()) {
    const bool leaf = qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                      qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                      qobject_cast<QProgressBar*>(widget) || qobject_cast<QPlainTextEdit*>(widget);
    if (!leaf || !widget->isVisible() || widget->objectName().isEmpty()) continue;
    // Parts of another widget (the list's line edit, the log's viewport) are not separate.
    if (qobject_cast<QComboBox*>(widget->parentWidget())) continue;
    found.emplace_back(widget->objectName(),
                       QRect(widget->mapTo(&app, QPoint(0, 0)), widget->size()));
  }
  return found;
}

TEST_F(LayoutTest, AtTheMinimumSizeNothingOverlapsOrIsSqueezedInAnyLanguage) {
  auto& app = make_window();
  app.resize(app.minimumSize());
  for (const std::string& language : INTERFACE_LANGUAGES) {
    SCOPED_TRACE(language);
    pick(find<QComboBox>("cb_lang"), q(language));
    // Also with the Stop button shown, as while a job runs.
    for (bool running : {false, true}) {
      SCOPED_TRACE(running ? "running" : "idle");
      find<QPushButton>("btn_stop")->setVisible(running);
      // Loading Qt's own translations relays out the window once more.
      for (int turn = 0; turn < 3; ++turn) pump();
      ASSERT_EQ(app.size(), QSize(720, 580));
      const auto widgets = shown_widgets(app);
      // What does not fit scrolls into view: every widget lies in the scrolled content.
      const QWidget* frame = find<QWidget>("main_frame");
      const QRect content(frame->mapTo(&app, QPoint(0, 0)), frame->size());
      ASSERT_GE(widgets.size(), 20u);
      for (std::size_t i = 0; i < widgets.size(); ++i) {
        const auto& [name, rect] = widgets[i];
        EXPECT_TRUE(content.contains(rect)) << name.toStdString() << " leaves the content";
        const QWidget* widget = app.findChild<QWidget*>(name);
        EXPECT_GE(rect.height(), widget->minimumSizeHint().height())
            << name.toStdString() << " is squeezed";
        if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget)) {
          const auto* label = qobject_cast<const QLabel*>(widget);
          const QString text =
              label ? label->text() : shown_text(qobject_cast<const QAbstractButton*>(widget));
          EXPECT_GE(rect.width(), widget->fontMetrics().horizontalAdvance(text))
              << name.toStdString() << " cuts its text";
        }
        for (std::size_t j = i + 1; j < widgets.size(); ++j)
          EXPECT_FALSE(rect.intersects(widgets[j].second))
              << name.toStdString() << " overlaps " << widgets[j].first.toStdString();
      }
    }
  }
}

TEST_F(LayoutTest, TheProgressLabelHoldsTheWidestCountInEveryLanguage) {
  auto& app = make_window();
  auto* label = find<QLabel>("lbl_progress");
  for (const std::string& language : INTERFACE_LANGUAGES) {
    SCOPED_TRACE(language);
    pick(find<QComboBox>("cb_lang"), q(language));
    app.update_progress(99999, 99999);
    pump();
    EXPECT_EQ(label->text(), "100% (99999/99999)");
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
  }
}

TEST_F(LayoutTest, ASmallScreenGetsAWindowInsideItsAvailableArea) {
  auto& app = make_window();
  app.hide();
  // A screen as large as the default leaves the window as it is.
  app.fit_into(QRect(0, 0, 1920, 1080));
  EXPECT_EQ(app.size(), QSize(820, 720));
  EXPECT_EQ(app.minimumSize(), QSize(720, 580));

  // 1280x720 with a panel at the top; a netbook; a screen smaller than the minimum.
  for (const QRect available :
       {QRect(0, 27, 1280, 693), QRect(0, 0, 1024, 600), QRect(100, 0, 640, 480)}) {
    SCOPED_TRACE(available.width());
    app.setMinimumSize(720, 580);
    app.resize(820, 720);
    app.fit_into(available);
    // The window with room for a title bar and frame (placed from pos()) fits in the area.
    const QRect framed(app.pos(), app.size() + QSize(16, 48));
    EXPECT_TRUE(available.contains(framed))
        << framed.x() << "," << framed.y() << " " << framed.width() << "x" << framed.height();
    EXPECT_LE(app.minimumWidth(), app.width());
    EXPECT_LE(app.minimumHeight(), app.height());
  }
}

TEST_F(LayoutTest, AtTheDefaultWidthNothingScrollsSideways) {
  auto& app = make_window();
  app.resize(820, 720);
  const auto* scroll = qobject_cast<const QScrollArea*>(app.centralWidget());
  ASSERT_NE(scroll, nullptr);
  for (const std::string& language : INTERFACE_LANGUAGES) {
    SCOPED_TRACE(language);
    pick(find<QComboBox>("cb_lang"), q(language));
    for (int turn = 0; turn < 3; ++turn) pump();
    // A side-scrolled window hides the Browse buttons and the interface language at its edge.
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
  }
}

// A title starting with a symbol stays one line of its font tall: a symbol taken from an unfit
// face (a bitmap-only colour emoji face, as Wine offers) made these rows many times taller.
TEST_F(LayoutTest, TitlesWithASymbolAreOneLineTall) {
  make_window();
  for (const std::string& language : INTERFACE_LANGUAGES) {
    SCOPED_TRACE(language);
    pick(find<QComboBox>("cb_lang"), q(language));
    pump();
    for (const char* name : {"lbl_lang", "lbl_input", "lbl_target_lang", "lbl_output",
                             "lbl_translation_options", "lbl_log"}) {
      SCOPED_TRACE(name);
      const QLabel* label = find<QLabel>(name);
      ASSERT_NE(label, nullptr);
      ASSERT_TRUE(label->text().at(0).isSurrogate()) << label->text().toStdString();
      EXPECT_LE(label->sizeHint().height(), 2 * QFontMetrics(label->font()).height());
    }
  }
}

}  // namespace
}  // namespace kotrel::test
