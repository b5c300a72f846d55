// Job control through the real window: the output-name suggestion, the file dialogs, the start
// checks, whole jobs with a scripted client, and closing the window while a job runs.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "engine/text/unicode_text.hpp"
#include "settings/settings.hpp"
#include "support/lambda_client.hpp"
#include "support/written_text.hpp"
#include "ui/interface_texts.hpp"
#include "ui/job_controller.hpp"
#include "window_fixture.hpp"

#if KOTREL_WITH_TRANSLATOR
#include "engine/translation/google/endpoint_chain.hpp"
#include "engine/translation/google/google_client.hpp"
#include "support/fake_server.hpp"
#endif

namespace kotrel::test {
namespace {

using JobControlTest = WindowTest;

// Returns a pointer into the matching entry's own label string, so it stays valid only as long as
// that entry does. The first entry with the suffix wins.
const char* label_with_suffix(const TargetCatalogue& catalogue, const std::string& suffix) {
  for (const auto& entry : catalogue.entries())
    if (entry.suffix == suffix) return entry.label.c_str();
  // ADD_FAILURE records the miss without leaving the function, which is needed here because
  // gtest's fatal macros work only in functions that return void. The caller goes on with an empty
  // label, and the test is still marked failed.
  ADD_FAILURE() << "no target with suffix " << suffix;
  return "";
}

// Each row puts a placeholder in the output before the input changes, so a null expectation proves
// that the field was left alone and not merely emptied.
TEST_F(JobControlTest, OutputNameSuggestion) {
  struct Row {
    const char* input;
    const char* suffix;
    const char* expected;  // nullptr: the output field keeps what it holds
  };
  // A known language suffix at the end of the stem is replaced, and only the last one: movie_en_fr
  // with "de" gives movie_en_de. The match is case-sensitive, so _EN stays and movie_EN_vi
  // results. A name such as ".srt" has no stem before its dot, so the suffix goes at its end. A
  // path that ends in a slash or is blank has no file name to build on.
  const Row rows[] = {
      {"C:/subs/movie.srt", "ja", "C:/subs/movie_ja.srt"},
      {"C:/subs/movie_en.srt", "vi", "C:/subs/movie_vi.srt"},
      {"C:/subs/movie_en_fr.srt", "de", "C:/subs/movie_en_de.srt"},
      {"C:/subs/Movie.SRT", "fr", "C:/subs/Movie_fr.SRT"},
      {"C:/subs/movie_EN.srt", "vi", "C:/subs/movie_EN_vi.srt"},
      {"  C:/subs/movie.srt \t", "ja", "C:/subs/movie_ja.srt"},
      {"C:/subs/.srt", "vi", "C:/subs/.srt_vi"},
      {"C:\\subs\\film.v2.srt", "zhtw", "C:\\subs\\film.v2_zhtw.srt"},
      // Any name is suggested for: the suffix goes before its extension, or at its end.
      {"C:/subs/notes.txt", "ja", "C:/subs/notes_ja.txt"},
      {"C:/subs/movie_en", "ja", "C:/subs/movie_ja"},
      {"C:/subs/", "ja", nullptr},
      {"", "ja", nullptr},
      {"   ", "ja", nullptr},
  };
  auto& app = make_window();
  auto* input = find<QLineEdit>("entry_input");
  auto* output = find<QLineEdit>("entry_output");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    // The target is picked before the placeholder is typed, because a pick rewrites the output as
    // well and would overwrite the placeholder.
    pick(find<QComboBox>("cb_target_lang"), label_with_suffix(*catalogue, row.suffix));
    type_into(output, "typed by hand.srt");
    paste_into(input, row.input);
    EXPECT_EQ(app.output_var.get(), row.expected ? row.expected : "typed by hand.srt");
    EXPECT_EQ(output->text(), app.output_var.get());
    EXPECT_EQ(input->text(), row.input);  // the field keeps its blanks
  }
}

TEST_F(JobControlTest, ASuggestionThatNamesTheInputIsRefusedAtStart) {
  // Translating movie_vi.srt into Vietnamese suggests the input itself.
  const std::string in = dir.write("movie_vi.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
  auto& app = make_window();
  type_into(find<QLineEdit>("entry_input"), q(in));
  // The suggestion drops the "_vi" from the stem and then adds "_vi" for the target, which leads
  // back to the input's own path.
  EXPECT_EQ(app.output_var.get(), q(in));

  find<QPushButton>("btn_start")->click();
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, "error");
  EXPECT_EQ(dialogs->shown[0].title, "Error");
  EXPECT_EQ(dialogs->shown[0].text, ui("English", "err_same_file"));
  // No thread means that the refusal came before any job was set up; the unchanged file below
  // shows that the input was not opened for writing either.
  EXPECT_TRUE(job_thread().isNull());
  EXPECT_TRUE(find<QPushButton>("btn_start")->isEnabled());
  EXPECT_EQ(dir.read(in), "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
  // The script is shared with the clients that run on the job's thread, so its record is read
  // under its mutex.
  std::lock_guard lock(script->mutex);
  EXPECT_TRUE(script->created.empty());
}

// The output follows writes and picks, not changes of value: each step first types another path by
// hand, then repeats a value that is already set and expects the suggestion to return.
TEST_F(JobControlTest, EveryWriteAndEveryTargetPickRewritesTheOutput) {
  auto& app = make_window();
  auto* output = find<QLineEdit>("entry_output");
  auto* targets = find<QComboBox>("cb_target_lang");
  type_into(find<QLineEdit>("entry_input"), "/subs/movie.srt");
  EXPECT_EQ(app.output_var.get(), "/subs/movie_vi.srt");

  type_into(output, "/elsewhere/mine.srt");
  app.input_var.set("/subs/movie.srt");  // a program write of an equal value
  EXPECT_EQ(app.output_var.get(), "/subs/movie_vi.srt");

  type_into(output, "/elsewhere/mine.srt");
  // QComboBox emits currentIndexChanged only when the index really changes, so a window that
  // listened to that signal alone would miss this pick.
  pick(targets, "Vietnamese (vi)");  // the entry already shown
  EXPECT_EQ(app.output_var.get(), "/subs/movie_vi.srt");
  pick(targets, "Korean (ko)");
  EXPECT_EQ(app.output_var.get(), "/subs/movie_ko.srt");

  // A label the catalogue lacks stands for the suffix "vi".
  app.target_lang_var.set("Klingon (tlh)");
  // The known "_ko" is removed from the stem and the fallback suffix "vi" is added, which gives
  // movie_vi.srt and not movie_ko_vi.srt.
  app.input_var.set("/subs/movie_ko.srt");
  EXPECT_EQ(app.output_var.get(), "/subs/movie_vi.srt");
}

TEST_F(JobControlTest, FileDialogs) {
  auto& app = make_window();
  auto* browse_in = find<QPushButton>("btn_browse_in");
  auto* browse_out = find<QPushButton>("btn_browse_out");
  pick(find<QComboBox>("cb_lang"), "VietNam");
  // One answer is scripted for each dialog, so the second click on each button further down finds
  // none left and counts as cancelled.
  dialogs->open_answers = {QStringList{"/picked/in.srt"}};
  dialogs->save_answers = {"/picked/out.srt"};
  browse_in->click();
  EXPECT_EQ(app.input_var.get(), "/picked/in.srt");
  // The picked input goes through the same path as a typed one, so it brings a new suggestion with
  // it. Picking an output, in contrast, leaves the input alone.
  EXPECT_EQ(app.output_var.get(), "/picked/in_vi.srt");
  browse_out->click();
  EXPECT_EQ(app.output_var.get(), "/picked/out.srt");
  EXPECT_EQ(app.input_var.get(), "/picked/in.srt");

  // Cancelled dialogs change nothing.
  browse_in->click();
  browse_out->click();
  EXPECT_EQ(app.input_var.get(), "/picked/in.srt");
  EXPECT_EQ(app.output_var.get(), "/picked/out.srt");

  // Two clicks on each of the two buttons: a cancelled dialog is recorded too, although it changes
  // nothing.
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

// Each row is refused by the first check that fails. Rows that break several rules at once fix the
// order: input, output, same file, then translator. The log, the progress display and the files
// must come out of every refusal unchanged.
TEST_F(JobControlTest, StartChecksRunInOrderAndChangeNothing) {
  const std::string existing = write_srt("in.srt", 1);
  // The folder has to exist for the "sub/.." paths below: POSIX resolves each part of a path in
  // turn, so a missing "sub" would make the whole path invalid instead of leading back to in.srt.
  dir.write("sub/other.srt", "");
#ifndef _WIN32  // making a symbolic link takes a privilege on Windows
  const std::string symlink = dir.file("link.srt");
  std::filesystem::create_symlink(existing, symlink);
#endif
  // A hard link is a second name for the same file and has no target to resolve, so comparing
  // paths as text, even resolved ones, cannot show that both are one file. The check has to ask
  // the file system.
  const std::string hard_link = dir.file("hard.srt");
  std::filesystem::create_hard_link(existing, hard_link);
  const std::string content = dir.read(existing);
  struct Row {
    std::string input;
    std::string output;
    bool available;
    const char* key;
  };
  // The first row breaks the input, output and translator rules together and must report the
  // input. The row with an empty output and no translator must report the output. Only the last
  // row, whose paths are both acceptable, gets as far as the translator.
  const Row rows[] = {
      {"", "", false, "err_invalid_input"},
      {"   ", "out.srt", true, "err_invalid_input"},
      {dir.file("missing.srt"), "out.srt", true, "err_invalid_input"},
      {existing, "", false, "err_invalid_output"},
      {existing, " \t ", true, "err_invalid_output"},
      // The output names the input file, however it is reached; this is checked before the
      // translator's availability.
      {existing, existing, false, "err_same_file"},
      {existing, " " + existing + " ", true, "err_same_file"},
      {existing, dir.file("./sub/../in.srt"), true, "err_same_file"},
      {existing, dir.file("sub//..//in.srt"), true, "err_same_file"},
#ifndef _WIN32
      {existing, symlink, true, "err_same_file"},
      {symlink, existing, true, "err_same_file"},
#endif
      {existing, hard_link, true, "err_same_file"},
      {existing, "out.srt", false, "err_no_translator"},
  };
  auto& app = make_window();
  auto* start = find<QPushButton>("btn_start");
  pick(find<QComboBox>("cb_lang"), "China");
  // A log line and a progress of 1 of 4 are put in place first, so that a refused start which
  // cleared either of them would be noticed.
  app.log("earlier line");
  app.update_progress(1, 4);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input + " | " + row.output);
    script->available = row.available;
    app.input_var.set(q(row.input));
    // The output is set after the input, because writing the input replaces the output with a
    // suggestion and would undo the row's value.
    app.output_var.set(q(row.output));
    dialogs->shown.clear();
    start->click();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, "error");
    EXPECT_EQ(dialogs->shown[0].title, "Error");
    // A path that names nothing is named in the message.
    const bool names_path =
        std::string(row.key) == "err_invalid_input" && !trim_whitespace(row.input).empty();
    // The path is quoted as it was entered, after a blank line. A blank input has nothing to
    // quote, so its message stands alone.
    EXPECT_EQ(dialogs->shown[0].text,
              ui("China", row.key) + (names_path ? "\n\n" + q(row.input) : QString()));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(find<QPlainTextEdit>("log_box")->toPlainText(), "earlier line\n");
    EXPECT_EQ(find<QLabel>("lbl_progress")->text(), "25% (1/4)");
    EXPECT_TRUE(job_thread().isNull());
  }
  EXPECT_EQ(dir.read(existing), content);
#ifndef _WIN32
  // Writing through a link by way of a replacement file would turn the link into a plain file; it
  // must still be a link here.
  EXPECT_TRUE(std::filesystem::is_symlink(symlink));
#endif

  // A copy with the same content is another file: the job runs once its replacement is agreed.
  script->available = true;
  app.input_var.set(q(existing));
  // This write makes copy.srt exist before START is pressed, which is why a question precedes the
  // job.
  app.output_var.set(q(dir.write("copy.srt", content)));
  dialogs->shown.clear();
  dialogs->ask_answers = {true};
  start->click();
  ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
  // The exact count matters: the wait above would also return at once if the start had been
  // refused, since the button would still be enabled. The question followed by the success message
  // proves that a job ran.
  ASSERT_EQ(dialogs->shown.size(), 2u);
  EXPECT_EQ(dialogs->shown[0].kind, "ask");
  EXPECT_EQ(dialogs->shown[1].kind, "info");
}

TEST_F(JobControlTest, ProgressLabel) {
  struct Row {
    long long current, total;
    int bar;
    const char* label;
  };
  // Percentages are rounded down: 2 of 3 is 66.67 and shows 66, and 1 of 20000 shows 0. The 29 of
  // 100 row guards against floating point, where 0.29 * 100 comes out just below 29 and would be
  // cut to 28. A total of 0 must not be divided by, and its label leaves out the count.
  const Row rows[] = {{1, 3, 33, "33% (1/3)"},       {2, 3, 66, "66% (2/3)"},
                      {3, 3, 100, "100% (3/3)"},     {29, 100, 29, "29% (29/100)"},
                      {1, 20000, 0, "0% (1/20000)"}, {0, 0, 0, "0%"}};
  auto& app = make_window();
  for (const Row& row : rows) {
    app.update_progress(row.current, row.total);
    EXPECT_EQ(find<QProgressBar>("progress_bar")->value(), row.bar);
    EXPECT_EQ(find<QLabel>("lbl_progress")->text(), row.label);
  }
}

TEST_F(JobControlTest, WholeJobThroughTheWindow) {
  const std::string in = write_srt("movie.srt", 3);
  auto& app = make_window();
  auto* start = find<QPushButton>("btn_start");
  pick(find<QComboBox>("cb_target_lang"), "Japanese (ja)");
  find<QCheckBox>("cb2")->click();
  // The blanks around the path stay in the field but must not reach the suggestion or the log, as
  // the expectations below use the trimmed path.
  type_into(find<QLineEdit>("entry_input"), q("  " + in + " "));
  const QString out = q(dir.file("movie_ja.srt"));
  EXPECT_EQ(app.output_var.get(), out);

  QSignalSpy bar_values(find<QProgressBar>("progress_bar"), &QProgressBar::valueChanged);
  // This line is absent from the expected log, so it shows that a start clears what was there.
  app.log("left from before");
  start->click();
  // No events are pumped between the click and these checks, so the button must be switched to its
  // running state within the click itself. Otherwise a quick second click could start another job.
  EXPECT_FALSE(start->isEnabled());
  EXPECT_EQ(shown_text(start), ui("English", "btn_start_running"));
  EXPECT_EQ(button_background(start), app.BTN_BG);
  EXPECT_EQ(button_foreground(start), app.FG_DIM);

  ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());

  // The whole log in order: four header lines, the total, one line for each block, then the two
  // closing lines. Comparing complete lists also catches extra or repeated lines.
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
  const QScrollBar* scroll = find<QPlainTextEdit>("log_box")->verticalScrollBar();
  EXPECT_EQ(scroll->value(), scroll->maximum());
  // With three blocks the bar moves 1/3 to 33, 2/3 to 66 and 3/3 to 100. The reset at the start
  // adds no 0, because valueChanged is not emitted for a value the bar already has.
  EXPECT_EQ(ints_of(bar_values), (QList<int>{33, 66, 100}));
  EXPECT_EQ(find<QLabel>("lbl_progress")->text(), "100% (3/3)");
  // The 22 characters cover the block number, the start time, the arrow and the hour of the end
  // time: 2 + 12 + 5 + 3.
  EXPECT_EQ(test::as_lf(dir.read(out.toStdString())).substr(0, 22), "1\n00:00:01,000 --> 00:");

  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, "info");
  EXPECT_EQ(dialogs->shown[0].title, "OK");
  EXPECT_EQ(dialogs->shown[0].text,
            "Subtitle file translated and normalized successfully!\n\n" + out);
  EXPECT_EQ(shown_text(start), ui("English", "btn_start"));
  EXPECT_EQ(button_background(start), app.ACCENT_GREEN);
  EXPECT_EQ(button_foreground(start), "#11111b");

  std::lock_guard lock(script->mutex);
  ASSERT_EQ(script->created.size(), 1u);
  // The pair holds the source and target codes; with no source picked the client is asked for
  // "auto".
  EXPECT_EQ(script->created[0], (std::pair<std::string, std::string>{"auto", "ja"}));
}

TEST_F(JobControlTest, TranslationOptionsReachTheJobAndTheOutputName) {
  const std::string in = write_srt("movie.en.srt", 2);
  auto& app = make_window();
  pick(find<QComboBox>("cb_target_lang"), "Japanese (ja)");
  type_into(find<QLineEdit>("entry_input"), q(in));
  // By default the ".en" counts as part of the name and "_ja" is added after it. With media names
  // on, ".en" is taken as the language tag and replaced, so ticking the box changes the suggestion
  // at once to movie.ja.srt.
  EXPECT_EQ(app.output_var.get(), q(dir.file("movie.en_ja.srt")));
  find<QCheckBox>("cb_media_names")->click();
  EXPECT_EQ(app.output_var.get(), q(dir.file("movie.ja.srt")));
  find<QCheckBox>("cb_bilingual")->click();
  pick(find<QComboBox>("cb_source_lang"), "English (en)");

  find<QPushButton>("btn_start")->click();
  ASSERT_TRUE(pump_until([&] { return find<QPushButton>("btn_start")->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());
  // In a bilingual file the translation comes first and the original line follows it within the
  // same cue, under one number and one time range.
  const std::string first_cue = "1\n00:00:01,000 --> 00:00:01,500\nja:Line 1\nLine 1\n\n";
  EXPECT_EQ(test::as_lf(dir.read(dir.file("movie.ja.srt"))).substr(0, first_cue.size()), first_cue);
  std::lock_guard lock(script->mutex);
  ASSERT_EQ(script->created.size(), 1u);
  // The picked source replaces "auto", which shows that the choice travels from the combo box to
  // the client.
  EXPECT_EQ(script->created[0], (std::pair<std::string, std::string>{"en", "ja"}));
}

TEST_F(JobControlTest, FolderAsInputFailsWithTheLocalizedLineAndDialog) {
  auto& app = make_window();
  auto* start = find<QPushButton>("btn_start");
  pick(find<QComboBox>("cb_lang"), "VietNam");
  // A folder exists, so it passes the start checks that refuse a missing path; the failure comes
  // later, from the job itself.
  app.input_var.set(q(dir.path().string()));
  app.output_var.set(q(dir.file("out.srt")));
  // The bar is set to half first, so that the 0 expected at the end can come only from the reset
  // at the start.
  app.update_progress(2, 4);
  start->click();
  ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());

  const QStringList lines = log_lines();
  // Four header lines, an empty line and the error. The size is asserted because the lines below
  // are read by index.
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[4], "");
  // One colon: the localized prefix's own is dropped inside the brackets.
  QString bare = ui("VietNam", "err_msg");
  // The localized text ends in a colon. In the log it stands in brackets with a colon after them,
  // while the dialog uses the text as it is, followed by a space and the same description.
  bare.chop(1);
  const QString prefix = "[" + bare + "]: ";
  ASSERT_TRUE(lines[5].startsWith(prefix)) << lines[5].toStdString();
  const QString description = lines[5].mid(prefix.size());
  EXPECT_FALSE(description.isEmpty());

  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].title, "Error");
  EXPECT_EQ(dialogs->shown[0].text, ui("VietNam", "err_msg") + " " + description);
  EXPECT_EQ(shown_text(start), ui("VietNam", "btn_start"));
  // A failed job leaves no green bar behind.
  EXPECT_EQ(find<QProgressBar>("progress_bar")->property("kotrel_state"), "failed");
  // The start reset the progress display; the job reported no block.
  EXPECT_EQ(find<QProgressBar>("progress_bar")->value(), 0);
  EXPECT_EQ(find<QLabel>("lbl_progress")->text(), "0%");
}

#if KOTREL_WITH_TRANSLATOR
// The engine's failure reaches the window as a code, told in the interface's language; the
// blocked service's own address stays as it is.
TEST_F(JobControlTest, AServiceThatBlocksEveryClientIsToldInTheInterfaceLanguage) {
  FakeServer server;
  server.block_client("*");
  GoogleClientOptions options;
  options.base_url = server.base_url();
  options.endpoint_rest = std::make_shared<google::EndpointRest>();
  // Waits between attempts return at once, so the test does not spend real time on them.
  options.sleep = [](std::chrono::milliseconds) {};
  auto& app = make_window(std::make_shared<GoogleClientProvider>(options));
  auto* start = find<QPushButton>("btn_start");
  pick(find<QComboBox>("cb_lang"), "VietNam");
  app.input_var.set(q(write_srt("movie.srt", 3)));
  start->click();
  ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());

  const QString authority = QString::fromStdString(server.base_url()).mid(7);  // "http://"
  const QString said = "Không dịch được dòng phụ đề nào. Lỗi gần nhất: Máy chủ dịch tại " +
                       authority + " đang chặn các yêu cầu từ mạng này (client ";
  ASSERT_EQ(dialogs->shown.size(), 1u);
  // Only the start is compared, because the text after "(client " depends on which client was
  // tried last.
  EXPECT_TRUE(dialogs->shown[0].text.startsWith(ui("VietNam", "err_msg") + " " + said))
      << dialogs->shown[0].text.toStdString();
  EXPECT_EQ(log_lines().filter("[Có lỗi xảy ra]: " + said).size(), 1)
      << log_lines().join(u'\n').toStdString();
  // The log's own lines stay English.
  EXPECT_EQ(log_lines().filter("Stopped sending to the translation service").size(), 1);
}
#endif

TEST_F(JobControlTest, LanguageSwitchDuringAJobAndASecondJob) {
  const std::string in = write_srt("movie.srt", 2);
  auto gate = hold_jobs();
  auto& app = make_window();
  auto* start = find<QPushButton>("btn_start");
  auto* languages = find<QComboBox>("cb_lang");
  app.input_var.set(q(in));
  start->click();
  // Once the gate is entered, the job is held inside a request, so everything until it opens
  // surely happens while the job runs.
  ASSERT_TRUE(pump_until([&] { return gate->entered(); }));

  pick(languages, "China");
  // A language switch sets all the texts again, and the button must then get its running text and
  // keep its look instead of falling back to the idle one.
  EXPECT_EQ(shown_text(start), ui("China", "btn_start_running"));
  EXPECT_FALSE(start->isEnabled());
  EXPECT_EQ(button_background(start), app.BTN_BG);
  pick(languages, "VietNam");
  EXPECT_EQ(shown_text(start), ui("VietNam", "btn_start_running"));
  // The rest of the window stays usable while the job runs.
  type_into(find<QLineEdit>("entry_input"), "/other/film.srt");
  // The fields now name another film, yet the running job keeps the paths it took at its start:
  // the success dialog and the last log line below still name movie_vi.srt.
  EXPECT_EQ(app.output_var.get(), "/other/film_vi.srt");

  gate->open();
  ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());
  EXPECT_EQ(shown_text(start), ui("VietNam", "btn_start"));
  EXPECT_EQ(button_background(start), app.ACCENT_GREEN);
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].text,
            ui("VietNam", "success_msg") + "\n\n" + q(dir.file("movie_vi.srt")));
  EXPECT_EQ(log_lines().back(), "DONE! Saved subtitle at: " + q(dir.file("movie_vi.srt")));

  // A second job starts from a cleared log and progress display.
  app.input_var.set(q(in));
  dialogs->ask_answers = {true};  // it replaces the first job's output
  start->click();
  // These are read right after the click, before the test pumps any events, so they show what the
  // start itself resets and not what the job reports later.
  EXPECT_EQ(find<QLabel>("lbl_progress")->text(), "0%");
  EXPECT_EQ(find<QProgressBar>("progress_bar")->value(), 0);
  EXPECT_EQ(log_lines().front(), "Input : " + q(in));
  ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());
  EXPECT_EQ(log_lines().size(), 9);  // four header lines, start line, two blocks, two closing
}

TEST_F(JobControlTest, ALongJobShowsEveryLineInOrderThroughTheChunkedLog) {
  // Enough lines for several chunks, with a batch that falls back to single calls in between.
  const int cues = 3000;
  const std::string in = write_srt("long.srt", cues);
  // The client refuses this one text, so the batch that holds it fails as a whole and its blocks
  // are then sent one by one.
  script->failing_texts = {"Line 1500"};
  auto& app = make_window();
  auto* start = find<QPushButton>("btn_start");
  // Counting the controller's signal shows how many chunks the lines were delivered in, which the
  // finished log cannot tell.
  QSignalSpy chunks(find<JobController>("job_controller"), &JobController::log_lines);
  QSignalSpy bar_values(find<QProgressBar>("progress_bar"), &QProgressBar::valueChanged);
  app.input_var.set(q(in));
  start->click();
  ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());

  const QString out = q(dir.file("long_vi.srt"));
  QStringList expected = {"Input : " + q(in), "Output: " + out,
                          "Target Language: Vietnamese (vi) (code: 'vi')", QString(60, u'-'),
                          "Processing total: 3000 subtitle blocks..."};
  for (int i = 1; i <= cues; ++i) {
    // Blocks 1 to 1480 are already reported when the batch with block 1500 fails, so the warning
    // stands before the line of block 1481.
    if (i == 1481)
      expected << "Batch translate warning (fake: cannot translate 'Line 1500'), falling back to "
                  "line-by-line...";
    const QString prefix = i == 1500 ? QString() : QStringLiteral("vi:");
    expected << QStringLiteral("[%1/%2] Line %1 -> %3Line %1").arg(i).arg(cues).arg(prefix);
  }
  expected << "Warning: 1 of 3000 subtitle blocks could not be translated and were kept in the "
              "original language."
           << QString(60, u'-') << "DONE! Saved subtitle at: " + out;
  const QStringList lines = log_lines();
  ASSERT_EQ(lines.size(), expected.size());
  // The fatal form stops at the first difference; one missing line would otherwise report every
  // line after it as well.
  for (qsizetype i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i;
  EXPECT_GE(chunks.count(), 2);  // a chunk holds a few hundred lines at most

  // The bar still steps through every whole percent.
  QList<int> every_percent;
  // One percent is 30 blocks here, and the bar signals only a changed value, so 3000 reports must
  // give exactly 100 signals. A chunked report that skipped values would leave gaps in this list.
  for (int p = 1; p <= 100; ++p) every_percent << p;
  EXPECT_EQ(ints_of(bar_values), every_percent);
  EXPECT_EQ(find<QLabel>("lbl_progress")->text(), "100% (3000/3000)");
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, "info");
  // A file with blocks left untranslated is no plain success: the dialog says how many.
  EXPECT_EQ(dialogs->shown[0].text, ui("English", "success_msg") + "\n\n" + out + "\n\n" +
                                        "1 of 3000 subtitle blocks could not be translated and "
                                        "were kept in the original language.");
}

TEST_F(JobControlTest, ClosingDuringAJobSavesStopsTheJobAndWritesNothing) {
  const std::string in = write_srt("movie.srt", 3);
  // The counter is raised on the job's thread and read here, hence the atomic; it is shared so
  // that the provider can hold on to it too.
  auto hanging = std::make_shared<std::atomic<int>>(0);
  auto provider = hanging_provider(hanging);
  auto& app = make_window(provider);
  pick(find<QComboBox>("cb_lang"), "China");
  app.input_var.set(q(in));
  find<QPushButton>("btn_start")->click();
  ASSERT_TRUE(pump_until([&] { return *hanging > 0; }));
  // A QPointer turns null when its object is deleted, so it can be asked about the thread after
  // the window is gone. A plain pointer would dangle.
  const QPointer<QThread> thread = job_thread();
  ASSERT_FALSE(thread.isNull());

  app.close();
  EXPECT_TRUE(thread.isNull());  // the job ended while the window closed
  // The window is expected to be gone only after events are pumped, unlike the thread, which must
  // have ended before close returned.
  pump();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(load_config(settings_file).value("language", ""), "China");
  EXPECT_TRUE(dialogs->shown.empty());
  // No output and no temporary file: only the input and the settings folder.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"movie.srt", "settings"}));
}

TEST_F(JobControlTest, ClosingWhileARequestIgnoresTheStopStillCloses) {
  const std::string in = write_srt("movie.srt", 3);
  auto gate = hold_jobs();  // this client does not watch the stop request
  auto& app = make_window();
  pick(find<QComboBox>("cb_lang"), "VietNam");
  app.input_var.set(q(in));
  find<QPushButton>("btn_start")->click();
  ASSERT_TRUE(pump_until([&] { return gate->entered(); }));
  const QPointer<QThread> thread = job_thread();

  app.close();  // waits a second for the job, then leaves it to end on its own
  pump();
  EXPECT_TRUE(window.isNull());
  // The window is gone while the thread lives on, so from here the job must work without it. The
  // language was still saved on the way out.
  EXPECT_FALSE(thread.isNull());
  EXPECT_EQ(load_config(settings_file).value("language", ""), "VietNam");

  // Once the request returns the job notices the stop, writes nothing and its thread goes away.
  gate->open();
  // The thread's deletion, and not just its end, is awaited, so a thread object left behind would
  // fail here.
  EXPECT_TRUE(pump_until([&] { return thread.isNull(); }));
  EXPECT_TRUE(dialogs->shown.empty());
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"movie.srt", "settings"}));
}

TEST_F(JobControlTest, ClosingWhileReportsFloodInEndsTheJob) {
  const std::string in = write_srt("long.srt", 30000);
  auto& app = make_window();
  app.input_var.set(q(in));
  find<QPushButton>("btn_start")->click();
  const QPointer<QThread> thread = job_thread();
  // More than 300 lines in the log show that reports are pouring in, while most of the 30000
  // blocks are still to come.
  ASSERT_TRUE(pump_until([&] { return find<QPlainTextEdit>("log_box")->blockCount() > 300; }));
  app.close();
  EXPECT_TRUE(thread.isNull());
  pump();
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(dialogs->shown.empty());
  // Stopped before its end or done, nothing half-written is left.
  const auto names = names_in(dir.path());
  // Whether the job ends before the stop reaches it depends on timing, so both results count. Any
  // other name in the folder, such as a temporary file, fails both comparisons.
  EXPECT_TRUE(names == (std::vector<std::string>{"long.srt", "settings"}) ||
              names == (std::vector<std::string>{"long.srt", "long_vi.srt", "settings"}));
}

TEST_F(JobControlTest, AnExistingOutputIsReplacedOnlyWhenTheUserSaysSo) {
  const std::string in = write_srt("movie.srt", 2);
  const std::string out = dir.write("movie_vi.srt", "earlier result");
  auto& app = make_window();
  auto* start = find<QPushButton>("btn_start");
  pick(find<QComboBox>("cb_lang"), "China");
  app.log("earlier line");
  type_into(find<QLineEdit>("entry_input"), q(in));
  ASSERT_EQ(app.output_var.get(), q(out));

  // A suggested (or typed) path is asked for; No changes nothing.
  start->click();
  // No answer is scripted for this question, so it counts as No.
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, "ask");
  EXPECT_EQ(dialogs->shown[0].title, ui("China", "ask_overwrite_title"));
  EXPECT_EQ(dialogs->shown[0].text, ui("China", "ask_overwrite").arg(q(out)));
  EXPECT_EQ(dialogs->ask_buttons, (QStringList{ui("China", "btn_yes"), ui("China", "btn_no")}));
  EXPECT_TRUE(start->isEnabled());
  EXPECT_TRUE(job_thread().isNull());
  // The question comes before the start resets anything, so a declined start leaves the earlier
  // line in the log.
  EXPECT_EQ(log_lines(), QStringList{"earlier line"});
  EXPECT_EQ(dir.read(out), "earlier result");

  // A path chosen in the save dialog was asked for there: START runs at once.
  dialogs->shown.clear();
  dialogs->save_answers = {q(out)};
  find<QPushButton>("btn_browse_out")->click();
  start->click();
  ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());
  // The save dialog and the success message: no question stands between them.
  ASSERT_EQ(dialogs->shown.size(), 2u);
  EXPECT_EQ(dialogs->shown[1].kind, "info");
  EXPECT_NE(dir.read(out), "earlier result");

  // Once the suggestion replaces that path, the question comes back.
  dialogs->shown.clear();
  // The suggestion puts the very same path back into the output field, yet the question returns.
  // The agreement belongs to the path as chosen in the save dialog and is lost with the next
  // write, even of an equal text.
  type_into(find<QLineEdit>("entry_input"), q(in));
  start->click();
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, "ask");
}

TEST_F(JobControlTest, EnterInAPathFieldStartsTheJob) {
  const std::string in = write_srt("movie.srt", 2);
  auto gate = hold_jobs();
  auto& app = make_window();
  auto* start = find<QPushButton>("btn_start");
  app.input_var.set(q(in));
  QTest::keyClick(find<QLineEdit>("entry_output"), Qt::Key_Return);
  // Enter takes the same route as the button, which is therefore disabled before the key event
  // returns.
  EXPECT_FALSE(start->isEnabled());
  ASSERT_TRUE(pump_until([&] { return gate->entered(); }));
  // While the job runs Enter starts nothing more.
  QTest::keyClick(find<QLineEdit>("entry_input"), Qt::Key_Return);
  // The gate opens only after the second Enter, so that key press surely met a running job. The
  // single client counted below shows that it started nothing.
  gate->open();
  ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
  EXPECT_TRUE(finish_jobs());
  std::lock_guard lock(script->mutex);
  EXPECT_EQ(script->created.size(), 1u);
}

TEST_F(JobControlTest, TheEndDialogOpensTheResultOrItsFolder) {
  const std::string in = write_srt("movie.srt", 1);
  auto& app = make_window();
  auto* start = find<QPushButton>("btn_start");
  pick(find<QComboBox>("cb_lang"), "VietNam");
  app.input_var.set(q(in));
  // Each choice is paired with the paths that must be handed over for opening: none, the output
  // file, or the folder that holds it.
  const struct {
    DoneChoice choice;
    std::vector<QString> opened;
  } rows[] = {{DoneChoice::Close, {}},
              {DoneChoice::OpenFile, {q(dir.file("movie_vi.srt"))}},
              {DoneChoice::OpenFolder, {q(dir.path().string())}}};
  for (const auto& row : rows) {
    dialogs->done_choice = row.choice;
    dialogs->opened.clear();
    // From the second round on the output exists from the round before, so START asks first and
    // needs a Yes to go on. The first round asks nothing.
    dialogs->ask_answers = {true};
    start->click();
    ASSERT_TRUE(pump_until([&] { return start->isEnabled(); }));
    EXPECT_TRUE(finish_jobs());
    EXPECT_EQ(dialogs->done_buttons,
              (QStringList{ui("VietNam", "btn_open_file"), ui("VietNam", "btn_open_folder")}));
    EXPECT_EQ(dialogs->opened, row.opened);
  }
}

TEST_F(JobControlTest, TheLogFollowsNewLinesOnlyWhileItShowsItsEnd) {
  auto& app = make_window();
  QScrollBar* scroll = find<QPlainTextEdit>("log_box")->verticalScrollBar();
  for (int i = 0; i < 200; ++i) app.log(QStringLiteral("line %1").arg(i));
  pump();
  // Without a scroll range the checks below would prove nothing, as every position would also be
  // the end.
  ASSERT_GT(scroll->maximum(), 0);
  EXPECT_EQ(scroll->value(), scroll->maximum());
  scroll->setValue(10);  // the user reads back
  app.log("one more");
  // The new line makes the range longer, but the view must stay where the reader left it.
  EXPECT_EQ(scroll->value(), 10);
  scroll->setValue(scroll->maximum());  // and returns to the end
  app.log("and another");
  // The maximum has grown with the new line, so the two are equal only if the view moved along.
  EXPECT_EQ(scroll->value(), scroll->maximum());
}

TEST_F(JobControlTest, AStalledServiceIsShownAsAWaitForIt) {
  const std::string in = write_srt("movie.srt", 3);
  auto hanging = std::make_shared<std::atomic<int>>(0);
  auto provider = hanging_provider(hanging);
  auto& app = make_window(provider);
  // The threshold is cut to 50 milliseconds so that the hanging request soon counts as stalled.
  app.set_stall_notice_after(std::chrono::milliseconds(50));
  pick(find<QComboBox>("cb_lang"), "China");
  app.input_var.set(q(in));
  auto* bar = find<QProgressBar>("progress_bar");
  find<QPushButton>("btn_start")->click();
  EXPECT_FALSE(bar->isTextVisible());
  ASSERT_TRUE(pump_until([&] { return bar->isTextVisible(); }));
  // The notice shows up so early in the wait that its number is still 0.
  EXPECT_EQ(bar->format(), ui("China", "waiting_service").arg(0));
  // This provider's request heeds the stop, so the job ends and the notice must go with it.
  find<QPushButton>("btn_stop")->click();
  ASSERT_TRUE(pump_until([&] { return find<QPushButton>("btn_start")->isEnabled(); }));
  EXPECT_FALSE(bar->isTextVisible());
}

TEST_F(JobControlTest, QtsOwnTextsFollowTheInterfaceLanguageWhereTheSystemHasThem) {
  // Qt's own translations are installed apart from the program, so without the Chinese file there
  // is nothing to compare and the test is skipped.
  if (qt_translation_file("zh_CN").isEmpty()) GTEST_SKIP() << "qtbase_zh_CN.qm is not installed";
  make_window();
  // A lambda, because translate looks the text up among the translators installed at the time of
  // the call. With none that knows it, the English source text comes back.
  auto qt_text = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
  EXPECT_EQ(qt_text(), "Look in:");
  pick(find<QComboBox>("cb_lang"), "China");
  // Only a difference is checked, since the wording belongs to the installed Qt file.
  EXPECT_NE(qt_text(), "Look in:");
  pick(find<QComboBox>("cb_lang"), "VietNam");  // Debian has none: English again
  // The Chinese translator must be removed even though no other takes its place, or its text would
  // remain under another language.
  EXPECT_EQ(qt_text(), "Look in:");
}

}  // namespace
}  // namespace kotrel::test
