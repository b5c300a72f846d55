/*
 * Prints a check of the translation service while the provider carries it out, and turns the
 * outcome into an exit status. The provider is handed three callbacks that write to the same
 * stream: one for the heading, one before a request and one after its result. The report it
 * returns supplies the closing lines and the status.
 */
#include "cli/service_check.hpp"

#include <utility>

#include "cli/options.hpp"
#include "engine/translation/translation_client.hpp"
#include "version.hpp"

namespace kotrel::cli {

namespace {

const char* verdict_word(ProbeVerdict verdict) {
  switch (verdict) {
    case ProbeVerdict::works:
      return "works";
    case ProbeVerdict::blocked:
      return "blocked";
    case ProbeVerdict::failed:
      // Leaves the switch for the shared return below, so a value outside the enumeration also
      // reads as "failed".
      break;
  }
  return "failed";
}

}  // namespace

int check_service(const TranslationClientProvider& provider, const std::string& target,
                  std::ostream& out, std::stop_token stop) {
  if (!provider.available()) {
    out << "The translation client is not available in this build: there is no service to "
           "check.\n";
    return 1;
  }
  out << PROGRAM_NAME << ' ' << KOTREL_VERSION << ": checking the translation service\n";
  int number = 0;
  // The callbacks hold references to this function's locals and parameters, so they must not be
  // kept beyond this call.
  ServiceCheckObserver observer;
  observer.started = [&](const ServiceCheckReport& r) {
    for (const auto& line : r.service) out << line << '\n';
    out << "target:  " << target << '\n';
  };
  observer.sending = [&](const ProbeRequest& request) {
    out << ++number << ". " << request.title << '\n' << "  request: " << request.request;
    if (!request.body.empty()) out << "\n  body:    " << request.body;
    // The request line shows before a service that never answers keeps the user waiting.
    out << std::endl;
  };
  observer.done = [&](const ProbeRequest&, const ProbeResult& result) {
    // A status of zero or less means no HTTP status was received, so words replace the number.
    out << "  status:  "
        << (result.status > 0 ? "HTTP " + std::to_string(result.status) : std::string("no answer"))
        << '\n'
        << "  time:    " << result.elapsed.count() << " ms\n"
        << "  answer:  " << result.answer << '\n';
    if (!result.body.empty()) out << "  body:    " << result.body << '\n';
    out << "  verdict: " << verdict_word(result.verdict) << '\n';
  };
  const ServiceCheckReport report = provider.check_service(target, std::move(stop), observer);
  if (!report.unusable.empty()) out << "service: not usable: " << report.unusable << '\n';
  out << "result:  " << report.result << '\n';
  return report.works ? 0 : 1;
}

}  // namespace kotrel::cli
