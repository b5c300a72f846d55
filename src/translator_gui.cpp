// The window program: decides the translation client's availability, builds the target-language
// catalogue once, shows the one main window and runs the event loop until it is closed.
#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/target_languages.hpp"
#include "engine/translation_client.hpp"
#include "settings/settings.hpp"
#include "ui/dialogs.hpp"
#include "ui/main_window.hpp"

int main(int /*argc*/, char** argv) {
  // The program takes no command-line arguments; the toolkit sees only the program name.
  int qt_argc = 1;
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

  // The settings were saved on close. A job still running is neither waited for nor stopped:
  // end the process here, before destructors run that its worker may still be using.
  if (kotrel::running_jobs() > 0) {
    std::fflush(nullptr);
    std::quick_exit(rc);
  }
  delete window.data();
  return rc;
}
