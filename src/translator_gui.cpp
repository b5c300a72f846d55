// The window program: decides the translation client's availability, builds the target-language
// catalogue once, shows the one main window and runs the event loop until it is closed.
#include <QApplication>
#include <QPointer>
#include <memory>

#include "engine/target_languages.hpp"
#include "engine/translation_client.hpp"
#include "platform/interrupts.hpp"
#include "settings/settings.hpp"
#include "ui/dialogs.hpp"
#include "ui/main_window.hpp"

int main(int /*argc*/, char** argv) {
  // The program takes no command-line arguments; the toolkit sees only the program name.
  int qt_argc = 1;
  kotrel::platform::ignore_signals_of_failed_writes();
  QApplication app(qt_argc, argv);

  std::shared_ptr<const kotrel::TranslationClientProvider> provider =
      kotrel::make_default_provider();
  const auto TARGET_LANGUAGES =
      std::make_shared<const kotrel::TargetCatalogue>(kotrel::get_all_target_languages(*provider));

  QPointer<kotrel::SRTTranslatorApp> window = new kotrel::SRTTranslatorApp(
      provider, TARGET_LANGUAGES, std::make_shared<kotrel::QtDialogs>(), kotrel::CONFIG_FILE(),
      kotrel::DEFAULT_BATCH_PAUSE);
  window->show();
  const int rc = app.exec();
  // Closing saved the settings and stopped a running job (see JobController::stop).
  delete window.data();
  return rc;
}
