// Opening a file without the file dialog: the window program's one start argument, and files
// dropped from a file manager on the window or its fields.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>

#include "support/run_program.hpp"
#include "support/scoped_variable.hpp"
#include "ui/file_drop.hpp"
#include "ui/start_arguments.hpp"
#include "window_fixture.hpp"

namespace kotrel::test {
namespace {

using OpenFileTest = WindowTest;

// Sorts arguments into files to open and arguments to report. The files are made before the table
// is built, because what counts is whether a path names an existing file: the folder and the
// missing path both end up as ignored.
TEST_F(OpenFileTest, StartArguments) {
  const QString file = q(write_srt("movie.srt", 1));
  const QString other = q(write_srt("other.srt", 1));
  const QString folder = q(dir.path().string());
  const QString missing = q(dir.file("missing.srt"));
  struct Case {
    QStringList arguments;
    QStringList files;
    QStringList ignored;
  };
  // A file given twice is opened once, and the order given is kept: other, missing, file yields
  // other, file. An option gets no special treatment, so "-platform" and its value "xcb" are
  // ignored as two separate arguments.
  const Case cases[] = {
      {{}, {}, {}},
      {{file}, {file}, {}},
      {{missing}, {}, {missing}},
      {{folder}, {}, {folder}},
      {{file, file}, {file}, {}},
      {{other, missing, file}, {other, file}, {missing}},
      {{QStringLiteral("--help")}, {}, {QStringLiteral("--help")}},
      {{QStringLiteral("-platform"), QStringLiteral("xcb")},
       {},
       {QStringLiteral("-platform"), QStringLiteral("xcb")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const StartArguments start = read_start_arguments(c.arguments);
    EXPECT_EQ(start.files, c.files);
    EXPECT_EQ(start.ignored, c.ignored);
  }
}

// The window program is started with the file (Explorer's "Open With", a desktop entry's %f) in
// a process of its own: a name outside the system's ANSI code page must arrive whole.
TEST_F(OpenFileTest, AFileNamedInVietnameseOrChineseIsOpenedAtStart) {
  const std::string file = write_srt("Phụ đề tiếng Việt 中文字幕.srt", 1);
  // The variable must be set before the helper starts, since a child process gets its environment
  // at the start. Without it the helper ends with code 2, which the next line would report.
  const ScopedVariable output(HELPER_OUTPUT_ENV, dir.file("start.txt"));
  ASSERT_EQ(run_sibling_program("print_start_file", {file}), 0);
  // The helper joins the files and adds a newline. A name damaged on the way would not match an
  // existing file, and the output would then be a lone newline.
  EXPECT_EQ(dir.read("start.txt"), file + "\n");
}

TEST_F(OpenFileTest, TheIgnoredArgumentIsNamedInTheInterfaceLanguage) {
  EXPECT_EQ(ignored_argument_message("English", "-x"),
            R"(ignored argument "-x" (the window opens existing files))");
  EXPECT_EQ(ignored_argument_message("VietNam", "-x"), ui("VietNam", "arg_ignored").arg("-x"));
  EXPECT_EQ(ignored_argument_message("China", "-x"), ui("China", "arg_ignored").arg("-x"));
  // An unknown language falls back to the English text. The argument itself looks like
  // placeholders and must be shown as typed, so it may not be put through another round of
  // substitution.
  EXPECT_EQ(ignored_argument_message("Klingon", "%2 %1"),
            R"(ignored argument "%2 %1" (the window opens existing files))");
}

// The output name is worked out from the input: the language ending of movie_en.srt is replaced by
// that of the target, giving movie_vi.srt and not movie_en_vi.srt. No job thread, log line or
// dialog may appear, as opening a file is not yet a start.
TEST_F(OpenFileTest, AnOpenedFileIsAsIfTypedAndStartsNothing) {
  const std::string input = write_srt("movie_en.srt", 2);
  make_window().open_input(q(input));
  pump();
  EXPECT_EQ(find<QLineEdit>("entry_input")->text(), q(input));
  EXPECT_EQ(w().input_var.get(), q(input));
  EXPECT_EQ(find<QLineEdit>("entry_output")->text(), q(dir.file("movie_vi.srt")));
  EXPECT_TRUE(find<QPushButton>("btn_start")->isEnabled());
  EXPECT_TRUE(job_thread().isNull());
  EXPECT_TRUE(log_lines().isEmpty());
  EXPECT_TRUE(dialogs->shown.empty());
}

// Drags `data` over `target` and drops it there; returns whether the drag and the drop were taken.
std::pair<bool, bool> drag_and_drop(QWidget* target, const QMimeData& data) {
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Both events begin as ignored, so an accepted one was accepted by the code that handled it. The
  // drop is sent even after a refused drag, which lets the caller judge the two answers
  // separately.
  enter.ignore();
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  drop.ignore();
  QCoreApplication::sendEvent(target, &drop);
  pump();
  return {enter.isAccepted(), drop.isAccepted()};
}

// The caller owns the returned object; the tests put it into a unique_ptr at once. It has to
// outlive the events, which merely point to it.
QMimeData* urls(const QList<QUrl>& list) {
  auto* data = new QMimeData;
  data->setUrls(list);
  return data;
}

TEST_F(OpenFileTest, AFileDroppedOnTheWindowOrAFieldOpensIt) {
  const std::string input = write_srt("ep01.srt", 1);
  make_window();
  const std::unique_ptr<QMimeData> data(urls({QUrl::fromLocalFile(q(input))}));
  // The log is represented by its viewport, the inner widget that receives drops in a Qt scroll
  // area. The output field is in the list because a file dropped there must still become the
  // input.
  QWidget* targets[] = {&w(), find<QLineEdit>("entry_input"), find<QLineEdit>("entry_output"),
                        find<QPlainTextEdit>("log_box")->viewport(),
                        find<QPushButton>("btn_start")};
  for (QWidget* target : targets) {
    SCOPED_TRACE(target->objectName().toStdString());
    // Both holders are emptied for every target. Otherwise the paths left by the previous drop
    // would satisfy the checks even if this one did nothing.
    w().input_var.set(QString());
    w().output_var.set(QString());
    // The name has no language ending to replace, so the one of the target is added: ep01.srt
    // becomes ep01_vi.srt.
    EXPECT_EQ(drag_and_drop(target, *data), std::make_pair(true, true));
    EXPECT_EQ(find<QLineEdit>("entry_input")->text(), q(input));
    EXPECT_EQ(find<QLineEdit>("entry_output")->text(), q(dir.file("ep01_vi.srt")));
  }
  EXPECT_TRUE(job_thread().isNull());
  EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(OpenFileTest, SeveralDroppedFilesFillTheQueue) {
  const std::string first = write_srt("first.srt", 1);
  const std::string second = write_srt("second.srt", 1);
  // Five addresses go in and two files come out: the web address, the folder and the missing file
  // are dropped from the list, and the rest keep their order. A mixed drop is still accepted for
  // the sake of its usable files.
  const std::unique_ptr<QMimeData> data(
      urls({QUrl("https://example.com/a.srt"), QUrl::fromLocalFile(q(dir.path().string())),
            QUrl::fromLocalFile(q(dir.file("missing.srt"))), QUrl::fromLocalFile(q(first)),
            QUrl::fromLocalFile(q(second))}));
  EXPECT_EQ(dropped_files(data.get()), (QStringList{q(first), q(second)}));
  make_window();
  EXPECT_EQ(drag_and_drop(&w(), *data), std::make_pair(true, true));
  EXPECT_EQ(w().input_var.get(), q(first));
  const auto* queue = find<QTreeView>("queue_view");
  EXPECT_TRUE(queue->isVisible());
  EXPECT_EQ(queue->model()->rowCount(), 2);
  // The single output field is switched off while the queue is shown, as each row of the queue has
  // an output of its own.
  EXPECT_FALSE(find<QLineEdit>("entry_output")->isEnabled());
}

TEST_F(OpenFileTest, DropsWithoutAFileAreRefusedAndTextStillDropsIntoAField) {
  make_window();
  // This text is the witness for the refused drops: each of them must leave it exactly as it is.
  type_into(find<QLineEdit>("entry_input"), "typed.srt");
  std::unique_ptr<QMimeData> refused[] = {
      std::unique_ptr<QMimeData>(urls({QUrl("https://example.com/a.srt")})),
      std::unique_ptr<QMimeData>(urls({QUrl::fromLocalFile(q(dir.path().string()))})),
      std::unique_ptr<QMimeData>(urls({QUrl::fromLocalFile(q(dir.file("missing.srt")))})),
      std::unique_ptr<QMimeData>(new QMimeData),
  };
  for (const auto& data : refused) {
    SCOPED_TRACE(data->urls().isEmpty() ? "no urls"
                                        : data->urls().front().toString().toStdString());
    EXPECT_EQ(drag_and_drop(&w(), *data), std::make_pair(false, false));
    EXPECT_EQ(w().input_var.get(), "typed.srt");
  }

  // Dragged text is the field's own business, as before.
  QMimeData text;
  text.setText(QStringLiteral("dropped"));
  // Only the second value matters here: the window does not take dropped text, whatever it
  // answered to the drag.
  EXPECT_FALSE(drag_and_drop(&w(), text).second);
  EXPECT_TRUE(drag_and_drop(find<QLineEdit>("entry_input"), text).second);
  // Where the text lands depends on the drop position inside "typed.srt", so the check asks just
  // that it is contained. Reading the holder also shows that text dropped into the field reaches
  // it like typed text.
  EXPECT_TRUE(w().input_var.get().contains("dropped")) << w().input_var.get().toStdString();
}

}  // namespace
}  // namespace kotrel::test
