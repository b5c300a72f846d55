#include "window_fixture.hpp"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <thread>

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
  int argc_ = 1;
  char name_[9] = "ui_tests";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};

[[maybe_unused]] const auto* const qt_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void pump() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void type_into(QLineEdit* entry, const QString& text) {
  entry->selectAll();
  if (text.isEmpty()) {
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(entry, &del);
    return;
  }
  QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QCoreApplication::sendEvent(entry, &key);
}

void pick(QComboBox* combo, const QString& entry) {
  // What the list's pop-up does on a pick: select the entry, then report the activation.
  const int index = combo->findText(entry, Qt::MatchExactly);
  ASSERT_GE(index, 0) << entry.toStdString();
  combo->setCurrentIndex(index);
  Q_EMIT combo->activated(index);
}

QString q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

QString ui(const char* language, const char* key) {
  return q(ui_text(language, key));
}

WindowTest::~WindowTest() {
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
  const bool ended = pump_until([this] { return job_thread().isNull(); });
  pump();
  return ended;
}

QStringList WindowTest::log_lines() const {
  QStringList lines = find<QPlainTextEdit>("log_box")->toPlainText().split(u'\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}

std::shared_ptr<Gate> WindowTest::hold_jobs() {
  auto gate = std::make_shared<Gate>();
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
    content += std::to_string(i) + "\n00:00:0" + std::to_string(i % 10) + ",000 --> 00:00:0" +
               std::to_string(i % 10) + ",500\nLine " + std::to_string(i) + "\n\n";
  }
  return dir.write(name, content);
}

}  // namespace kotrel::test
