/*
 * Runs the window tests on Qt's own event loop: one application object lives for the whole
 * program, and each test builds a window on top of it. Input helpers act on widgets as a user
 * would, and the waiting helpers keep events flowing so that results from job threads can arrive.
 * A window must be made before the job or log helpers are called, since they search its children.
 * Teardown releases held jobs before it waits for them.
 */
#include "window_fixture.hpp"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "ui/interface_texts.hpp"

namespace kotrel::test {

namespace {

// One QApplication for the whole test program, on the offscreen platform unless told otherwise.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = new QApplication(argc_, argv_);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  // QApplication keeps references to these, so they are members that outlive it. The name takes 8
  // characters plus the terminator.
  int argc_ = 1;
  char name_[9] = "ui_tests";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};

// Registered during static initialisation, before the tests run; GoogleTest owns the object and
// deletes it.
[[maybe_unused]] const auto* const qt_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return QTest::qWaitFor(done, static_cast<int>(timeout.count()));
}

void pump() {
  QTest::qWait(0);
}

void type_into(QLineEdit* entry, const QString& text) {
  entry->selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(entry, Qt::Key_Delete);
    return;
  }
  // One character above 0xFF, such as a Cyrillic letter, sends the whole text down the other path.
  if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; })) {
    QTest::keyClicks(entry, text);
    return;
  }
  // keyClicks can type Latin-1 only; other text arrives as key presses that carry it, one per
  // character, as an input method sends them.
  for (const char32_t c : text.toUcs4())
    QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                        Qt::NoModifier);
}

void paste_into(QLineEdit* entry, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  entry->selectAll();
  QTest::keySequence(entry, QKeySequence::Paste);
}

void pick(QComboBox* combo, const QString& entry) {
  // What the list's pop-up does on a pick: select the entry, then report the activation.
  const int index = combo->findText(entry, Qt::MatchExactly);
  ASSERT_GE(index, 0) << entry.toStdString();
  combo->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for user picks, so it is emitted by
  // hand.
  Q_EMIT combo->activated(index);
}

QList<int> ints_of(const QSignalSpy& spy) {
  QList<int> values;
  for (const QList<QVariant>& arguments : spy) values << arguments.at(0).toInt();
  return values;
}

QString q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

QString ui(const char* language, const char* key) {
  return q(ui_text(language, key));
}

WindowTest::~WindowTest() {
  // Gates open first: a job blocked in one could never end, and the wait below would time out.
  for (auto& gate : gates) gate->open();
  if (window) {
    EXPECT_TRUE(finish_jobs()) << "a job thread did not end";
  }
  delete window.data();
  pump();
}

SRTTranslatorApp& WindowTest::make_window(std::shared_ptr<const TranslationClientProvider> provider,
                                          std::chrono::milliseconds batch_pause) {
  if (!provider) provider = std::make_shared<FakeProvider>(script);
  window =
      new SRTTranslatorApp(std::move(provider), catalogue, dialogs, settings_file, batch_pause);
  window->show();
  pump();
  return *window;
}

QPointer<QThread> WindowTest::job_thread() const {
  return window->findChild<QThread*>(QStringLiteral("job_thread"));
}

bool WindowTest::finish_jobs() {
  // The thread is looked up again on each poll, so one that is no longer the window's child is not
  // waited for.
  const bool ended = pump_until([this] { return job_thread().isNull(); });
  pump();
  return ended;
}

QStringList WindowTest::log_lines() const {
  QStringList lines = find<QPlainTextEdit>("log_box")->toPlainText().split(u'\n');
  // An empty log splits into one empty string, so it yields an empty list.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}

std::shared_ptr<Gate> WindowTest::hold_jobs() {
  auto gate = std::make_shared<Gate>();
  // Kept so that the destructor can release the job even if the test fails early.
  gates.push_back(gate);
  script->translate = [gate](const std::string& target, const std::string& text) {
    gate->wait();
    return text.empty() ? std::string() : target + ":" + text;
  };
  return gate;
}

std::string WindowTest::write_srt(const std::string& name, int cues) {
  std::string content;
  for (int i = 1; i <= cues; ++i) {
    // The modulo keeps seconds to one digit, so times repeat: cue 12 runs from 00:00:02,000 to
    // 00:00:02,500.
    content += std::to_string(i) + "\n00:00:0" + std::to_string(i % 10) + ",000 --> 00:00:0" +
               std::to_string(i % 10) + ",500\nLine " + std::to_string(i) + "\n\n";
  }
  return dir.write(name, content);
}

}  // namespace kotrel::test
