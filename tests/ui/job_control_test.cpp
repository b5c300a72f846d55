// Job control through the real window: the output-name suggestion, the file dialogs, the start
// checks, whole jobs with a scripted client, and closing the window while a job runs.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include "settings/settings.hpp"
#include "ui/interface_texts.hpp"
#include "window_fixture.hpp"

namespace kotrel::test {
namespace {

using JobControlTest = WindowTest;

const char* label_with_suffix(const TargetCatalogue& catalogue, const std::string& suffix) {
  for (const auto& entry : catalogue.entries())
    if (entry.suffix == suffix) return entry.label.c_str();
  ADD_FAILURE() << "no target with suffix " << suffix;
  return "";
}

TEST_F(JobControlTest, OutputNameSuggestion) {
  struct Row {
    const char* input;
    const char* suffix;
    const char* expected;  // nullptr: the output field keeps what it holds
  };
  const Row rows[] = {
      {"C:/subs/movie.srt", "ja", "C:/subs/movie_ja.srt"},
      {"C:/subs/movie_en.srt", "vi", "C:/subs/movie_vi.srt"},
      {"C:/subs/movie_en_fr.srt", "de", "C:/subs/movie_en_de.srt"},
      {"C:/subs/Movie.SRT", "fr", "C:/subs/Movie_fr.SRT"},
      {"C:/subs/movie_EN.srt", "vi", "C:/subs/movie_EN_vi.srt"},
      {"C:/subs/movie_vi.srt", "vi", "C:/subs/movie_vi.srt"},
      {"  C:/subs/movie.srt \t", "ja", "C:/subs/movie_ja.srt"},
      {"C:/subs/.srt", "vi", "C:/subs/.srt_vi"},
      {"C:\\subs\\film.v2.srt", "zhtw", "C:\\subs\\film.v2_zhtw.srt"},
      {"C:/subs/movie.txt", "ja", nullptr},
      {"", "ja", nullptr},
      {"   ", "ja", nullptr},
  };
  auto& app = make_window();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    pick(app.cb_target_lang, label_with_suffix(*catalogue, row.suffix));
    type_into(app.entry_output, "typed by hand.srt");
    type_into(app.entry_input, row.input);
    EXPECT_EQ(app.output_var.get(), row.expected ? row.expected : "typed by hand.srt");
    EXPECT_EQ(app.entry_output->text(), app.output_var.get());
    EXPECT_EQ(app.entry_input->text(), row.input);  // the field keeps its blanks
  }
}

TEST_F(JobControlTest, EveryWriteAndEveryTargetPickRewritesTheOutput) {
  auto& app = make_window();
  type_into(app.entry_input, "/subs/movie.srt");
  EXPECT_EQ(app.output_var.get(), "/subs/movie_vi.srt");

  type_into(app.entry_output, "/elsewhere/mine.srt");
  app.input_var.set("/subs/movie.srt");  // a program write of an equal value
  EXPECT_EQ(app.output_var.get(), "/subs/movie_vi.srt");

  type_into(app.entry_output, "/elsewhere/mine.srt");
  pick(app.cb_target_lang, "Vietnamese (vi)");  // the entry already shown
  EXPECT_EQ(app.output_var.get(), "/subs/movie_vi.srt");
  pick(app.cb_target_lang, "Korean (ko)");
  EXPECT_EQ(app.output_var.get(), "/subs/movie_ko.srt");

  // A label the catalogue lacks stands for the suffix "vi".
  app.target_lang_var.set("Klingon (tlh)");
  app.input_var.set("/subs/movie_ko.srt");
  EXPECT_EQ(app.output_var.get(), "/subs/movie_vi.srt");
}

TEST_F(JobControlTest, FileDialogs) {
  auto& app = make_window();
  pick(app.cb_lang, "VietNam");
  dialogs->open_answers = {"/picked/in.srt"};
  dialogs->save_answers = {"/picked/out.srt"};
  app.btn_browse_in->click();
  EXPECT_EQ(app.input_var.get(), "/picked/in.srt");
  EXPECT_EQ(app.output_var.get(), "/picked/in_vi.srt");
  app.btn_browse_out->click();
  EXPECT_EQ(app.output_var.get(), "/picked/out.srt");
  EXPECT_EQ(app.input_var.get(), "/picked/in.srt");

  // Cancelled dialogs change nothing.
  app.btn_browse_in->click();
  app.btn_browse_out->click();
  EXPECT_EQ(app.input_var.get(), "/picked/in.srt");
  EXPECT_EQ(app.output_var.get(), "/picked/out.srt");

  ASSERT_EQ(dialogs->shown.size(), 4u);
  const QString types = "SRT Subtitle Files (*.srt);;All Files (*.*)";
  EXPECT_EQ(dialogs->shown[0].kind, "open");
  EXPECT_EQ(dialogs->shown[0].title, ui("VietNam", "browse_in_title"));
  EXPECT_EQ(dialogs->shown[0].text, types);
  EXPECT_EQ(dialogs->shown[1].kind, "save");
  EXPECT_EQ(dialogs->shown[1].title, ui("VietNam", "browse_out_title"));
  EXPECT_EQ(dialogs->shown[1].text, types);
  EXPECT_EQ(dialogs->shown[1].suffix, ".srt");
}

TEST_F(JobControlTest, StartChecksRunInOrderAndChangeNothing) {
  const std::string existing = write_srt("in.srt", 1);
  struct Row {
    std::string input;
    std::string output;
    bool available;
    const char* key;
  };
  const Row rows[] = {
      {"", "", false, "err_invalid_input"},
      {"   ", "out.srt", true, "err_invalid_input"},
      {dir.file("missing.srt"), "out.srt", true, "err_invalid_input"},
      {existing, "", false, "err_invalid_output"},
      {existing, " \t ", true, "err_invalid_output"},
      {existing, "out.srt", false, "err_no_translator"},
  };
  auto& app = make_window();
  pick(app.cb_lang, "China");
  app.log("earlier line");
  app.update_progress(1, 4);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input + " | " + row.output);
    script->available = row.available;
    app.input_var.set(q(row.input));
    app.output_var.set(q(row.output));
    dialogs->shown.clear();
    app.btn_start->click();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, "error");
    EXPECT_EQ(dialogs->shown[0].title, "Error");
    EXPECT_EQ(dialogs->shown[0].text, ui("China", row.key));
    EXPECT_TRUE(app.btn_start->isEnabled());
    EXPECT_EQ(app.log_box->toPlainText(), "earlier line\n");
    EXPECT_EQ(app.lbl_progress->text(), "25% (1/4)");
    EXPECT_EQ(running_jobs(), 0);
  }
}

TEST_F(JobControlTest, ProgressLabel) {
  struct Row {
    long long current, total;
    int bar;
    const char* label;
  };
  const Row rows[] = {{1, 3, 33, "33% (1/3)"},       {2, 3, 66, "66% (2/3)"},
                      {3, 3, 100, "100% (3/3)"},     {29, 100, 29, "29% (29/100)"},
                      {1, 20000, 0, "0% (1/20000)"}, {0, 0, 0, "0%"}};
  auto& app = make_window();
  for (const Row& row : rows) {
    app.update_progress(row.current, row.total);
    EXPECT_EQ(app.progress_bar->value(), row.bar);
    EXPECT_EQ(app.lbl_progress->text(), row.label);
  }
}

TEST_F(JobControlTest, WholeJobThroughTheWindow) {
  const std::string in = write_srt("movie.srt", 3);
  auto& app = make_window();
  pick(app.cb_target_lang, "Japanese (ja)");
  app.cb2->click();
  type_into(app.entry_input, q("  " + in + " "));
  const QString out = q(dir.file("movie_ja.srt"));
  EXPECT_EQ(app.output_var.get(), out);

  QList<int> bar_values;
  QObject::connect(app.progress_bar, &QProgressBar::valueChanged,
                   [&bar_values](int v) { bar_values << v; });
  app.log("left from before");
  app.btn_start->click();
  EXPECT_FALSE(app.btn_start->isEnabled());
  EXPECT_EQ(shown_text(app.btn_start), ui("English", "btn_start_running"));
  EXPECT_EQ(button_background(app.btn_start), app.BTN_BG);
  EXPECT_EQ(button_foreground(app.btn_start), app.FG_DIM);

  ASSERT_TRUE(pump_until([&] { return app.btn_start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());

  const QStringList expected = {
      "Input : " + q(in),
      "Output: " + out,
      "Target Language: Japanese (ja) (code: 'ja')",
      QString(60, u'-'),
      "Processing total: 3 subtitle blocks...",
      "[1/3] Line 1 -> ja:Line 1",
      "[2/3] Line 2 -> ja:Line 2",
      "[3/3] Line 3 -> ja:Line 3",
      QString(60, u'-'),
      "DONE! Saved subtitle at: " + out,
  };
  EXPECT_EQ(log_lines(), expected);
  EXPECT_EQ(app.log_box->verticalScrollBar()->value(), app.log_box->verticalScrollBar()->maximum());
  EXPECT_EQ(bar_values, (QList<int>{33, 66, 100}));
  EXPECT_EQ(app.lbl_progress->text(), "100% (3/3)");
  EXPECT_EQ(dir.read(out.toStdString()).substr(0, 22), "1\n00:00:01,000 --> 00:");

  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, "info");
  EXPECT_EQ(dialogs->shown[0].title, "OK");
  EXPECT_EQ(dialogs->shown[0].text,
            "Subtitle file translated and normalized successfully!\n\n" + out);
  EXPECT_EQ(shown_text(app.btn_start), ui("English", "btn_start"));
  EXPECT_EQ(button_background(app.btn_start), app.ACCENT_GREEN);
  EXPECT_EQ(button_foreground(app.btn_start), "#11111b");

  std::lock_guard lock(script->mutex);
  ASSERT_EQ(script->created.size(), 1u);
  EXPECT_EQ(script->created[0], (std::pair<std::string, std::string>{"auto", "ja"}));
}

TEST_F(JobControlTest, FolderAsInputFailsWithTheLocalizedLineAndDialog) {
  auto& app = make_window();
  pick(app.cb_lang, "VietNam");
  app.input_var.set(q(dir.path().string()));
  app.output_var.set(q(dir.file("out.srt")));
  app.update_progress(2, 4);
  app.btn_start->click();
  ASSERT_TRUE(pump_until([&] { return app.btn_start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());

  const QStringList lines = log_lines();
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[4], "");
  const QString prefix = "[" + ui("VietNam", "err_msg") + "]: ";
  ASSERT_TRUE(lines[5].startsWith(prefix)) << lines[5].toStdString();
  const QString description = lines[5].mid(prefix.size());
  EXPECT_FALSE(description.isEmpty());

  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].title, "Error");
  EXPECT_EQ(dialogs->shown[0].text, ui("VietNam", "err_msg") + " " + description);
  EXPECT_EQ(shown_text(app.btn_start), ui("VietNam", "btn_start"));
  EXPECT_EQ(app.progress_bar->value(), 0);  // the start reset it; the job reported nothing
  EXPECT_EQ(app.lbl_progress->text(), "0%");
}

TEST_F(JobControlTest, LanguageSwitchDuringAJobAndASecondJob) {
  const std::string in = write_srt("movie.srt", 2);
  auto gate = hold_jobs();
  auto& app = make_window();
  app.input_var.set(q(in));
  app.btn_start->click();
  ASSERT_TRUE(pump_until([&] { return gate->entered(); }));

  pick(app.cb_lang, "China");
  EXPECT_EQ(shown_text(app.btn_start), ui("China", "btn_start_running"));
  EXPECT_FALSE(app.btn_start->isEnabled());
  EXPECT_EQ(button_background(app.btn_start), app.BTN_BG);
  pick(app.cb_lang, "VietNam");
  EXPECT_EQ(shown_text(app.btn_start), ui("VietNam", "btn_start_running"));
  // The rest of the window stays usable while the job runs.
  type_into(app.entry_input, "/other/film.srt");
  EXPECT_EQ(app.output_var.get(), "/other/film_vi.srt");

  gate->open();
  ASSERT_TRUE(pump_until([&] { return app.btn_start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());
  EXPECT_EQ(shown_text(app.btn_start), ui("VietNam", "btn_start"));
  EXPECT_EQ(button_background(app.btn_start), app.ACCENT_GREEN);
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].text,
            ui("VietNam", "success_msg") + "\n\n" + q(dir.file("movie_vi.srt")));
  EXPECT_EQ(log_lines().back(), "DONE! Saved subtitle at: " + q(dir.file("movie_vi.srt")));

  // A second job starts from a cleared log and progress display.
  app.input_var.set(q(in));
  app.btn_start->click();
  EXPECT_EQ(app.lbl_progress->text(), "0%");
  EXPECT_EQ(app.progress_bar->value(), 0);
  EXPECT_EQ(log_lines().front(), "Input : " + q(in));
  ASSERT_TRUE(pump_until([&] { return app.btn_start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());
  EXPECT_EQ(log_lines().size(), 9);  // four header lines, start line, two blocks, two closing
}

TEST_F(JobControlTest, ClosingDuringAJobSavesAndDropsLaterReports) {
  const std::string in = write_srt("movie.srt", 3);
  auto gate = hold_jobs();
  auto& app = make_window();
  pick(app.cb_lang, "China");
  app.input_var.set(q(in));
  app.btn_start->click();
  ASSERT_TRUE(pump_until([&] { return gate->entered(); }));
  ASSERT_EQ(running_jobs(), 1);

  app.close();
  pump();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(load_config(settings_file).value("language", ""), "China");

  // The job goes on without its window; its reports are dropped and no dialog opens.
  gate->open();
  EXPECT_TRUE(finish_jobs());
  EXPECT_TRUE(dialogs->shown.empty());
  EXPECT_FALSE(dir.read("movie_vi.srt").empty());
}

TEST_F(JobControlTest, ALongJobShowsEveryReportInOrder) {
  // More reports than the window lets wait in its queue at once.
  const int cues = 700;
  const std::string in = write_srt("long.srt", cues);
  auto& app = make_window();
  app.input_var.set(q(in));
  app.btn_start->click();
  ASSERT_TRUE(pump_until([&] { return app.btn_start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());

  const QStringList lines = log_lines();
  ASSERT_EQ(lines.size(), 4 + 1 + cues + 2);
  for (int i = 1; i <= cues; ++i) {
    const QString expected = QStringLiteral("[%1/%2] Line %1 -> vi:Line %1").arg(i).arg(cues);
    ASSERT_EQ(lines[4 + i], expected);
  }
  EXPECT_EQ(app.lbl_progress->text(), QStringLiteral("100% (%1/%1)").arg(cues));
}

TEST_F(JobControlTest, ClosingWhileReportsFloodInLetsTheJobEnd) {
  const std::string in = write_srt("long.srt", 3000);
  auto& app = make_window();
  app.input_var.set(q(in));
  app.btn_start->click();
  ASSERT_TRUE(pump_until([&] { return app.log_box->blockCount() > 300; }));
  app.close();
  pump();
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(finish_jobs());
  EXPECT_TRUE(dialogs->shown.empty());
}

}  // namespace
}  // namespace kotrel::test
