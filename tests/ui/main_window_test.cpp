// The main window: first choices from the settings, the interface language, the value holders'
// picks, the hover colours, the compiled-in icon and saving on close.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>

#include "settings/settings.hpp"
#include "ui/interface_texts.hpp"
#include "window_fixture.hpp"

namespace kotrel::test {
namespace {

using MainWindowTest = WindowTest;

// Checks the value holders beside the widgets that show them, so a default that reaches just one
// of the two fails. The start button is compared both with the text table and by its colour, as
// text and colour are set separately.
TEST_F(MainWindowTest, FirstStartShowsTheDefaults) {
  auto& app = make_window();
  EXPECT_EQ(app.windowTitle(), "Kotrel SRT Translator");
  EXPECT_EQ(app.size(), QSize(820, 720));
  EXPECT_EQ(app.minimumSize(), QSize(720, 580));
  EXPECT_EQ(app.current_lang.get(), "English");
  EXPECT_EQ(find<QComboBox>("cb_lang")->currentText(), "English");
  EXPECT_EQ(find<QComboBox>("cb_lang")->count(), 3);
  EXPECT_EQ(app.target_lang_var.get(), "Vietnamese (vi)");
  EXPECT_EQ(find<QComboBox>("cb_target_lang")->currentText(), "Vietnamese (vi)");
  EXPECT_EQ(find<QComboBox>("cb_target_lang")->count(), 10);
  for (const char* box : {"cb1", "cb2", "cb3", "cb4"})
    EXPECT_FALSE(find<QCheckBox>(box)->isChecked()) << box;
  // The four holders are joined with ||, so a single one that starts as true fails the line. They
  // stand in the order of the boxes: cb1 shows opt_num4, cb2 opt_num3, cb3 opt_num2 and cb4
  // opt_clean.
  EXPECT_FALSE(app.opt_num4.get() || app.opt_num3.get() || app.opt_num2.get() ||
               app.opt_clean.get());
  EXPECT_TRUE(find<QLineEdit>("entry_input")->text().isEmpty());
  EXPECT_TRUE(find<QLineEdit>("entry_output")->text().isEmpty());
  EXPECT_EQ(find<QProgressBar>("progress_bar")->minimum(), 0);
  EXPECT_EQ(find<QProgressBar>("progress_bar")->maximum(), 100);
  EXPECT_EQ(find<QProgressBar>("progress_bar")->value(), 0);
  EXPECT_EQ(find<QLabel>("lbl_progress")->text(), "0%");
  EXPECT_TRUE(find<QPlainTextEdit>("log_box")->toPlainText().isEmpty());
  EXPECT_TRUE(find<QPushButton>("btn_start")->isEnabled());
  EXPECT_EQ(shown_text(find<QPushButton>("btn_start")), ui("English", "btn_start"));
  EXPECT_EQ(button_background(find<QPushButton>("btn_start")), app.ACCENT_GREEN);
  EXPECT_EQ(shown_text(find<QCheckBox>("cb4")), "Remove extra whitespace & normalize text");
}

// The settings file has to exist before make_window(), because the window takes its first choices
// while it is being made. Two of the four options are left out and must show as unchecked, and the
// unknown key "extra" must not keep the others from being read.
TEST_F(MainWindowTest, SavedChoicesBecomeTheFirstChoices) {
  dir.write(settings_file,
            R"json({"language": "China", "target_lang": "Japanese (ja)", "opt_num3": true,
                "opt_clean": true, "extra": 1})json");
  auto& app = make_window();
  EXPECT_EQ(find<QComboBox>("cb_lang")->currentText(), "China");
  EXPECT_EQ(find<QComboBox>("cb_target_lang")->currentText(), "Japanese (ja)");
  // The box numbers run against the option numbers: opt_num3 belongs to cb2, not cb3. A mix-up of
  // the two would show here, since the boxes on either side of cb2 must stay empty.
  EXPECT_FALSE(find<QCheckBox>("cb1")->isChecked());
  EXPECT_TRUE(find<QCheckBox>("cb2")->isChecked());
  EXPECT_FALSE(find<QCheckBox>("cb3")->isChecked());
  EXPECT_TRUE(find<QCheckBox>("cb4")->isChecked());
  EXPECT_TRUE(app.opt_num3.get());
  // The box showing "China" is not enough: the saved language must also have been applied to the
  // labels and buttons, without any pick by the user.
  EXPECT_EQ(find<QLabel>("lbl_input")->text(), ui("China", "lbl_input"));
  EXPECT_EQ(shown_text(find<QPushButton>("btn_start")), ui("China", "btn_start"));
}

// The output path and the log line are put in before the pick, so that the last checks can tell a
// change of texts from a reset of the window. Each text is compared with the table entry for its
// own key, which finds a widget given the wrong key.
TEST_F(MainWindowTest, PickingALanguageSetsEveryKeyedText) {
  auto& app = make_window();
  find<QLineEdit>("entry_output")->setText("kept.srt");
  app.log("kept line");
  pick(find<QComboBox>("cb_lang"), "China");
  const char* lang = "China";
  EXPECT_EQ(app.windowTitle(), ui(lang, "title"));
  EXPECT_EQ(find<QLabel>("lbl_header")->text(), ui(lang, "header"));
  EXPECT_EQ(find<QLabel>("lbl_lang")->text(), ui(lang, "lang_label"));
  EXPECT_EQ(find<QLabel>("lbl_input")->text(), ui(lang, "lbl_input"));
  EXPECT_EQ(shown_text(find<QPushButton>("btn_browse_in")), ui(lang, "btn_browse_in"));
  EXPECT_EQ(find<QLabel>("lbl_target_lang")->text(), ui(lang, "lbl_target_lang"));
  EXPECT_EQ(find<QLabel>("lbl_output")->text(), ui(lang, "lbl_output"));
  EXPECT_EQ(shown_text(find<QPushButton>("btn_browse_out")), ui(lang, "btn_browse_out"));
  EXPECT_EQ(find<QLabel>("lbl_options_title")->text(), ui(lang, "lbl_options_title"));
  EXPECT_EQ(shown_text(find<QCheckBox>("cb1")), ui(lang, "opt_num4"));
  EXPECT_EQ(shown_text(find<QCheckBox>("cb2")), ui(lang, "opt_num3"));
  EXPECT_EQ(shown_text(find<QCheckBox>("cb3")), ui(lang, "opt_num2"));
  EXPECT_EQ(shown_text(find<QCheckBox>("cb4")), ui(lang, "opt_clean"));
  EXPECT_EQ(shown_text(find<QPushButton>("btn_start")), ui(lang, "btn_start"));
  EXPECT_EQ(find<QLabel>("lbl_log")->text(), ui(lang, "lbl_log"));
  // The comparisons above would also pass if the table held one text for both Browse buttons. This
  // line demands that a user can tell them apart.
  EXPECT_NE(shown_text(find<QPushButton>("btn_browse_in")),
            shown_text(find<QPushButton>("btn_browse_out")));
  // Nothing else changes.
  EXPECT_EQ(find<QLineEdit>("entry_output")->text(), "kept.srt");
  // log() ends its line with a newline, so "kept line" reads back as "kept line\n".
  EXPECT_EQ(find<QPlainTextEdit>("log_box")->toPlainText(), "kept line\n");
  EXPECT_EQ(find<QComboBox>("cb_target_lang")->currentText(), "Vietnamese (vi)");
  EXPECT_EQ(find<QLabel>("lbl_progress")->text(), "0%");
}

// The entry is already "English", so the pick changes no index, and a handler that ran on index
// changes alone would stay silent. The label is overwritten first because applying the same
// language again would otherwise leave nothing to see.
TEST_F(MainWindowTest, PickingTheShownEntryStillRunsItsHandler) {
  auto& app = make_window();
  find<QLabel>("lbl_log")->setText("changed behind the window's back");
  pick(find<QComboBox>("cb_lang"), "English");
  EXPECT_EQ(find<QLabel>("lbl_log")->text(), ui("English", "lbl_log"));

  // A program write of the holder is no pick: the texts stay.
  app.current_lang.set("China");
  // Writing the holder moves the list to "China" while the label stays English: the list follows
  // its holder, but the texts wait for a pick or a call of apply_language().
  EXPECT_EQ(find<QComboBox>("cb_lang")->currentText(), "China");
  EXPECT_EQ(find<QLabel>("lbl_log")->text(), ui("English", "lbl_log"));
}

// VietNam is picked first so that the English label at the end must have been written by
// apply_language(). From a fresh start it could simply be left over. The fallback concerns the
// shown texts alone: the holder still says "Klingon" afterwards.
TEST_F(MainWindowTest, UnknownInterfaceLanguageShowsEnglishAndKeepsTheValue) {
  auto& app = make_window();
  pick(find<QComboBox>("cb_lang"), "VietNam");
  app.current_lang.set("Klingon");
  app.apply_language();
  EXPECT_EQ(find<QLabel>("lbl_input")->text(), ui("English", "lbl_input"));
  EXPECT_EQ(app.current_lang.get(), "Klingon");
}

// Two clicks on cb3 take opt_num2 to true and back to false, so clearing a box is tested as well
// as setting it. The last two lines go the other way, from the holder to the box.
TEST_F(MainWindowTest, CheckBoxesWriteTheirHolders) {
  auto& app = make_window();
  find<QCheckBox>("cb3")->click();
  EXPECT_TRUE(app.opt_num2.get());
  find<QCheckBox>("cb3")->click();
  EXPECT_FALSE(app.opt_num2.get());
  app.opt_clean.set(true);
  EXPECT_TRUE(find<QCheckBox>("cb4")->isChecked());
}

// Renders the button into an image and reads one pixel, which shows the colour really painted.
// button_background() is checked separately, as a stored colour could be right without reaching
// the screen.
QColor pixel_of(QPushButton* button) {
  // A corner pixel lies in the padding, away from the text.
  return button->grab().toImage().pixelColor(2, 2);
}

// sendEvent() delivers the event before it returns, so the caller can check the colours at once
// without pump(). The real pointer is not involved; the three points are the local, window and
// global positions that the event type asks for.
void send_enter(QWidget* widget) {
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(widget, &enter);
}

void send_leave(QWidget* widget) {
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &leave);
}

// Each button goes through normal, hover and normal again, so a hover colour that sticks after the
// pointer leaves is found. Both the stored colour and the painted pixel are compared at each
// stage.
TEST_F(MainWindowTest, HoverColoursFollowThePointerOnEnabledButtonsOnly) {
  auto& app = make_window();
  struct Case {
    QPushButton* button;
    QString normal;
    QString hover;
  };
  for (const Case& c :
       {Case{find<QPushButton>("btn_start"), app.ACCENT_GREEN, app.ACCENT_GREEN_HOVER},
        Case{find<QPushButton>("btn_browse_in"), app.BTN_BG, app.BTN_HOVER},
        Case{find<QPushButton>("btn_browse_out"), app.BTN_BG, app.BTN_HOVER}}) {
    SCOPED_TRACE(c.button->objectName().toStdString());
    EXPECT_EQ(pixel_of(c.button), QColor(c.normal));
    send_enter(c.button);
    EXPECT_EQ(button_background(c.button), c.hover);
    EXPECT_EQ(pixel_of(c.button), QColor(c.hover));
    send_leave(c.button);
    EXPECT_EQ(button_background(c.button), c.normal);
    EXPECT_EQ(pixel_of(c.button), QColor(c.normal));
  }

  // A running start button keeps the colours it was given.
  find<QPushButton>("btn_start")->setEnabled(false);
  // These are colours that differ from the idle ones, so the enter event below could damage them
  // in a visible way: the background must remain BTN_BG and not turn into ACCENT_GREEN_HOVER.
  set_button_colors(find<QPushButton>("btn_start"), app.BTN_BG, app.FG_DIM);
  send_enter(find<QPushButton>("btn_start"));
  EXPECT_EQ(button_background(find<QPushButton>("btn_start")), app.BTN_BG);
  EXPECT_EQ(pixel_of(find<QPushButton>("btn_start")), QColor(app.BTN_BG));
  // Enabled again under the pointer: the idle colour until the pointer leaves and comes back.
  app.reset_button();
  EXPECT_EQ(button_background(find<QPushButton>("btn_start")), app.ACCENT_GREEN);
  // The text colour was set to FG_DIM above, so reset_button() has to restore it along with the
  // background.
  EXPECT_EQ(button_foreground(find<QPushButton>("btn_start")), "#11111b");
  send_leave(find<QPushButton>("btn_start"));
  send_enter(find<QPushButton>("btn_start"));
  EXPECT_EQ(button_background(find<QPushButton>("btn_start")), app.ACCENT_GREEN_HOVER);
}

// The translation options: off and automatic at first, as saved after that, shown in the
// interface language, and saved again on close.
TEST_F(MainWindowTest, TranslationOptionsComeFromAndGoBackToTheSettings) {
  const char* boxes[] = {"cb_keep_lines", "cb_bilingual", "cb_sentences", "cb_media_names"};
  {
    // The first window lives in a block of its own, and close() with pump() lets it save and go
    // away before the next one is made. The file it leaves is then compared with the defaults.
    make_window();
    for (const char* box : boxes) EXPECT_FALSE(find<QCheckBox>(box)->isChecked()) << box;
    EXPECT_EQ(find<QComboBox>("cb_source_lang")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("cb_source_lang")->currentText(), ui("English", "source_auto"));
    // One entry more than the ten of cb_target_lang: the automatic choice takes index 0.
    EXPECT_EQ(find<QComboBox>("cb_source_lang")->count(), 11);
    window->close();
    pump();
  }
  // The whole file is compared with the text of a default Settings, in which only the target
  // language is filled in. Any option that the window switched on by itself would therefore make
  // the two differ.
  Settings first_run;
  first_run.target_lang = "Vietnamese (vi)";
  EXPECT_EQ(dir.read(settings_file), format_config(first_run));

  // Replaces the file of the first run. opt_keep_lines is left out and must come up unchecked,
  // while name_style is a string and not a flag: the value "media" is what checks cb_media_names.
  dir.write(settings_file, R"json({"opt_bilingual": true, "opt_sentences": true,
                "source_lang": "Japanese (ja)", "name_style": "media"})json");
  auto& app = make_window();
  EXPECT_FALSE(find<QCheckBox>("cb_keep_lines")->isChecked());
  EXPECT_TRUE(find<QCheckBox>("cb_bilingual")->isChecked());
  EXPECT_TRUE(find<QCheckBox>("cb_sentences")->isChecked());
  EXPECT_TRUE(find<QCheckBox>("cb_media_names")->isChecked());
  EXPECT_EQ(find<QComboBox>("cb_source_lang")->currentText(), "Japanese (ja)");

  pick(find<QComboBox>("cb_lang"), "VietNam");
  EXPECT_EQ(find<QLabel>("lbl_translation_options")->text(),
            ui("VietNam", "lbl_translation_options"));
  EXPECT_EQ(shown_text(find<QCheckBox>("cb_sentences")), ui("VietNam", "opt_sentences"));
  EXPECT_EQ(find<QLabel>("lbl_source_lang")->text(), ui("VietNam", "lbl_source_lang"));
  // The automatic entry is translated too, even though "Japanese (ja)" is the one chosen at this
  // moment. The pick below finds it by this translated text.
  EXPECT_EQ(find<QComboBox>("cb_source_lang")->itemText(0), ui("VietNam", "source_auto"));

  find<QCheckBox>("cb_keep_lines")->click();
  find<QCheckBox>("cb_sentences")->click();
  pick(find<QComboBox>("cb_source_lang"), ui("VietNam", "source_auto"));
  app.close();
  pump();
  // Follows from the file and the clicks: keep_lines went from off to on and sentences from on to
  // off, while bilingual and the media names were not touched. The source language is back on
  // automatic, so it keeps its default here, and the translated entry text must not be saved in
  // its place.
  Settings expected;
  expected.language = "VietNam";
  expected.target_lang = "Vietnamese (vi)";
  expected.opt_keep_lines = true;
  expected.opt_bilingual = true;
  expected.name_style = NAME_STYLE_MEDIA;
  EXPECT_EQ(dir.read(settings_file), format_config(expected));
}

TEST_F(MainWindowTest, CloseSavesTheChoicesAndDestroysTheWindow) {
  auto& app = make_window();
  pick(find<QComboBox>("cb_lang"), "VietNam");
  pick(find<QComboBox>("cb_target_lang"), "German (de)");
  find<QCheckBox>("cb1")->click();
  find<QCheckBox>("cb4")->click();
  // The typed path is there to be left out: the expected settings below do not mention it, so a
  // saved input path would make the file differ.
  type_into(find<QLineEdit>("entry_input"), "/not/saved.srt");
  app.close();
  pump();
  // The window is gone once pump() has run, so app must not be used from here on. The remaining
  // checks read just the settings file.
  EXPECT_TRUE(window.isNull());

  Settings expected;
  expected.language = "VietNam";
  expected.target_lang = "German (de)";
  expected.opt_num4 = true;
  expected.opt_clean = true;
  EXPECT_EQ(dir.read(settings_file), format_config(expected));
}

// The parent of config.json is an ordinary file, so the folder cannot be created and saving fails
// whatever rights the user has. The window must still be destroyed, as a failed save may not hold
// it open.
TEST_F(MainWindowTest, CloseWithAnUnwritableSettingsFolderStillCloses) {
  settings_file = dir.write("blocker", "a file where the folder should be") + "/config.json";
  make_window().close();
  pump();
  EXPECT_TRUE(window.isNull());
}

TEST_F(MainWindowTest, TheCompiledInIconShowsWhateverTheWorkingFolder) {
  // A working folder without the icon, and a broken file where one used to be looked up.
  const QString before = QDir::currentPath();
  // The working folder belongs to the whole process. It is put back right after the icon is
  // fetched, before the checks that can end the test early, so later tests do not run in the
  // temporary folder.
  ASSERT_TRUE(QDir::setCurrent(q(dir.path().string())));
  dir.write("icon/icon.ico", "not an icon");
  const QIcon icon = make_window().windowIcon();
  QDir::setCurrent(before);

  // Every size made from icon/icon.ico, smallest first, pixel for pixel.
  EXPECT_EQ(icon.availableSizes(),
            (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
  const auto hicolor = std::filesystem::path(KOTREL_ICON_DIR) / "hicolor";
  for (int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    // A pixmap keeps premultiplied alpha; the file's pixels are compared in that form.
    const QImage shown =
        icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Size 16, for example, gives hicolor/16x16/kotrel-srt-translator.png.
    const auto png =
        hicolor / (std::to_string(size) + "x" + std::to_string(size)) / "kotrel-srt-translator.png";
    const QImage expected =
        QImage(q(png.string())).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // QImage reports an unreadable file as a null image. Stopping here tells a missing picture
    // apart from one whose pixels differ.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(shown, expected);
  }
}

}  // namespace
}  // namespace kotrel::test
