#include "cli/service_check.hpp"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli.hpp"
#include "engine/translation/google/failure_description.hpp"
#include "engine/translation/google/google_client.hpp"
#include "engine/translation/google/transport.hpp"
#include "engine/translation/google/wire_format.hpp"
#include "version.hpp"

namespace kotrel::cli {

namespace {

// An answer body shown in the report is cut here: enough to recognise a page or an error object.
constexpr std::size_t MAX_EXCERPT = 200;

struct Probe {
  std::string title;
  google::HttpRequest request;
  std::vector<std::string> texts;
  std::function<std::vector<std::string>(std::string_view)> parse;
};

// One line, never the key.
std::string excerpt(std::string_view text, const std::string& api_key) {
  return google::quotable(std::string(text), api_key, MAX_EXCERPT);
}

std::string quoted_list(const std::vector<std::string>& texts, const std::string& api_key) {
  std::string out;
  for (const auto& t : texts) out += (out.empty() ? "\"" : ", \"") + excerpt(t, api_key) + "\"";
  return out;
}

bool run_probe(google::Transport& transport, const Probe& probe, const std::string& api_key,
               std::ostream& out) {
  const google::HttpRequest& request = probe.request;
  out << probe.title << '\n'
      << "  request: " << (request.post ? "POST " : "GET ")
      << google::url_for_display(request.url, api_key);
  if (request.post) out << "\n  body:    " << excerpt(request.body, api_key);
  // The request line shows before a service that never answers keeps the user waiting.
  out << std::endl;

  google::Attempt attempt = transport.try_once(request);
  out << "  status:  "
      << (attempt.status > 0 ? "HTTP " + std::to_string(attempt.status) : std::string("no answer"))
      << '\n'
      << "  time:    " << attempt.elapsed.count() << " ms\n";
  if (attempt.failure) {
    out << "  answer:  not usable: " << attempt.failure->description;
    if (!attempt.body.empty()) out << "\n  body:    " << excerpt(attempt.body, api_key);
    out << '\n';
    return false;
  }
  try {
    std::vector<std::string> texts = probe.parse(attempt.body);
    for (std::size_t i = 0; i < texts.size() && i < probe.texts.size(); ++i)
      texts[i] = google::decode_character_references(std::move(texts[i]), probe.texts[i]);
    out << "  answer:  recognised: " << quoted_list(texts, api_key) << '\n';
    return true;
  } catch (const google::UnexpectedAnswer& e) {
    out << "  answer:  not recognised: " << e.reason() << "\n"
        << "  body:    " << excerpt(attempt.body, api_key) << '\n';
    return false;
  }
}

// "service: <name>, <kind of requests>" and "address: <base URL>".
std::string service_lines(const GoogleClientOptions& options,
                          const google::ServiceChoice& service) {
  std::string lines = "service: " + service.name + ", ";
  lines += service.cloud ? "Cloud Translation API v2 with the key in " + std::string(API_KEY_ENV)
                         : std::string("keyless requests");
  lines += "\naddress: " + google::url_for_display(service.base_url, options.api_key);
  if (!options.base_url.empty()) lines += " (from " + std::string(ENDPOINT_ENV) + ")";
  return lines;
}

}  // namespace

int check_service(const GoogleClientOptions& options, const std::string& target, std::ostream& out,
                  std::stop_token stop) {
  out << PROGRAM_NAME << ' ' << KOTREL_VERSION << ": checking the translation service\n";
  google::ServiceChoice service;
  try {
    service = google::choose_service(options);
  } catch (const TranslationError& e) {
    out << "service: not usable: " << e.what() << "\nresult:  the service cannot be checked.\n";
    return 1;
  }
  out << service_lines(options, service) << '\n' << "target:  " << target << '\n';

  google::Transport transport(google::transport_options(options, service), std::move(stop));
  const std::string one = "Good morning, how are you?";
  const std::vector<std::string> two = {"Good morning", "Thank you very much"};
  std::vector<Probe> probes;
  if (service.cloud) {
    probes.push_back({"1. one text",
                      google::cloud_translate_request(service.base_url, target, {one}),
                      {one},
                      [](std::string_view body) { return google::parse_cloud_answer(body, 1); }});
    probes.push_back({"2. a batch of two texts",
                      google::cloud_translate_request(service.base_url, target, two), two,
                      [](std::string_view body) { return google::parse_cloud_answer(body, 2); }});
  } else {
    probes.push_back(
        {"1. one text",
         google::keyless_single_request(service.base_url, target, one, options.max_url_length),
         {one},
         [](std::string_view body) {
           return std::vector<std::string>{google::parse_single_answer(body)};
         }});
    probes.push_back({"2. a batch of two texts",
                      google::keyless_list_request(service.base_url, target, two), two,
                      [](std::string_view body) { return google::parse_list_answer(body, 2); }});
  }

  std::vector<bool> worked;
  for (const auto& probe : probes)
    worked.push_back(run_probe(transport, probe, options.api_key, out));
  if (worked[0] && worked[1]) {
    out << "result:  both requests work.\n";
    return 0;
  }
  out << "result:  "
      << (!worked[0] && !worked[1] ? "neither request works"
          : worked[0]              ? "the batch request does not work"
                                   : "the single-text request does not work")
      << ". Include this output when you report a translation problem.\n";
  return 1;
}

int check_configured_service(const std::string& target, std::ostream& out, std::stop_token stop) {
  return check_service(google_options_from_environment(), target, out, std::move(stop));
}

}  // namespace kotrel::cli
