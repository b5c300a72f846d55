/*
 * Answers the self-check for providers that do not override it, sending no request and never
 * calling the observer.
 */
#include "engine/translation/translation_client.hpp"

namespace kotrel {

ServiceCheckReport TranslationClientProvider::check_service(const std::string&, std::stop_token,
                                                            const ServiceCheckObserver&) const {
  ServiceCheckReport report;
  // Once this is set, `service` must stay empty; `works` keeps its default false.
  report.unusable = "this translation service has no self-check";
  report.result = "the service cannot be checked.";
  return report;
}

}  // namespace kotrel
