// The window program: decides the translation client's availability, builds the target-language
// catalogue once, shows the one main window (with the file it was started with) and runs the
// event loop until it is closed.
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <iostream>
#include <memory>

#include "engine/translation/target_languages.hpp"
#include "engine/translation/translation_client.hpp"
#include "memory/memory_client.hpp"
#include "platform/interrupts.hpp"
#include "settings/settings.hpp"
#include "ui/dialogs.hpp"
#include "ui/main_window.hpp"
#include "ui/start_arguments.hpp"

int main(int argc, char** argv) {
  // The arguments are the program's own (a file to open); the toolkit sees only the program name.
  int qt_argc = 1;
  kotrel::platform::ignore_signals_of_failed_writes();
  QApplication app(qt_argc, argv);
  // Lets the desktop match the window to the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("kotrel-srt-translator"));

  const kotrel::StartArguments start = kotrel::read_start_arguments(argc, argv);

  // Jobs answer from the translation memory what was translated before (see memory/).
  std::shared_ptr<const kotrel::TranslationClientProvider> provider =
      kotrel::memory::with_translation_memory(kotrel::make_default_provider(),
                                              kotrel::memory::memory_location_from_environment());
  const auto TARGET_LANGUAGES =
      std::make_shared<const kotrel::TargetCatalogue>(kotrel::get_all_target_languages(*provider));

  QPointer<kotrel::SRTTranslatorApp> window = new kotrel::SRTTranslatorApp(
      provider, TARGET_LANGUAGES, std::make_shared<kotrel::QtDialogs>(), kotrel::CONFIG_FILE(),
      kotrel::DEFAULT_BATCH_PAUSE);
  // Told in the saved interface language, which the window has just read.
  for (const QString& ignored : start.ignored) {
    std::cerr << "kotrel-srt-translator: "
              << kotrel::ignored_argument_message(window->current_lang.get(), ignored).toStdString()
              << '\n';
  }
  window->open_inputs(start.files);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window->fit_into(screen->availableGeometry());
  window->show();
  const int rc = app.exec();
  // Closing saved the settings and stopped a running job (see JobController::stop).
  delete window.data();
  return rc;
}
