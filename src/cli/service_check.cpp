#include "cli/service_check.hpp"

#include <utility>

#include "cli/cli.hpp"
#include "engine/translation/google/google_client.hpp"
#include "engine/translation/google/service_check.hpp"
#include "version.hpp"

namespace kotrel::cli {

int check_service(const GoogleClientOptions& options, const std::string& target, std::ostream& out,
                  std::stop_token stop) {
  out << PROGRAM_NAME << ' ' << KOTREL_VERSION << ": checking the translation service\n";
  int number = 0;
  const google::ServiceCheckReport report = google::check_service(
      options, target, std::move(stop),
      [&](const google::ServiceCheckReport& r) {
        for (const auto& line : r.service) out << line << '\n';
        out << "target:  " << target << '\n';
      },
      [&](const google::ProbeRequest& request) {
        out << ++number << ". " << request.title << '\n' << "  request: " << request.request;
        if (!request.body.empty()) out << "\n  body:    " << request.body;
        // The request line shows before a service that never answers keeps the user waiting.
        out << std::endl;
      },
      [&](const google::ProbeRequest&, const google::ProbeResult& result) {
        out << "  status:  "
            << (result.status > 0 ? "HTTP " + std::to_string(result.status)
                                  : std::string("no answer"))
            << '\n'
            << "  time:    " << result.elapsed.count() << " ms\n"
            << "  answer:  " << result.answer << '\n';
        if (!result.body.empty()) out << "  body:    " << result.body << '\n';
        out << "  verdict: "
            << (result.verdict == google::ProbeVerdict::works     ? "works"
                : result.verdict == google::ProbeVerdict::blocked ? "blocked"
                                                                  : "failed")
            << '\n';
      });
  if (!report.unusable.empty()) out << "service: not usable: " << report.unusable << '\n';
  out << "result:  " << report.result << '\n';
  return report.works ? 0 : 1;
}

int check_configured_service(const std::string& target, std::ostream& out, std::stop_token stop) {
  return check_service(google_options_from_environment(), target, out, std::move(stop));
}

}  // namespace kotrel::cli
