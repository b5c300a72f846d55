/*
 * Tests the translation service by sending a few fixed sample requests and reports, in plain
 * sentences, which of them work. check_service settles the service and its address first,
 * describes them, then takes the probes one at a time: each is shown to the observer, sent once,
 * parsed and recorded. A probe carries its own parser, so the running code is the same for the
 * Cloud API and the keyless endpoints. The report's requests and results are filled in step, and
 * the closing sentence pairs them by index.
 */
#include "engine/translation/google/service_check.hpp"

#include <functional>
#include <string_view>
#include <utility>

#include "engine/translation/google/endpoint_chain.hpp"
#include "engine/translation/google/failure_description.hpp"
#include "engine/translation/google/google_client.hpp"
#include "engine/translation/google/transport.hpp"
#include "engine/translation/google/wire_format.hpp"

namespace kotrel::google {

namespace {

// An answer body shown in the report is cut here: enough to recognise a page or an error object.
constexpr std::size_t MAX_EXCERPT = 200;

// A request bundled with the way to read its answer. The texts are the source strings in the order
// sent, so the text at index i belongs to the translation that parse returns at i. The parser
// signals an answer it does not recognise by throwing Failure.
struct Probe {
  std::string title;
  HttpRequest request;
  std::vector<std::string> texts;
  std::function<std::vector<std::string>(std::string_view)> parse;
};

// Request bodies, answer bodies and translated texts all pass through here before they reach the
// report, so the key is scrubbed from each.
std::string excerpt(std::string_view text, const std::string& api_key) {
  return quotable(std::string(text), api_key, MAX_EXCERPT);
}

// Each text is cut separately, so a long first text cannot push the second out of the report. Two
// texts come out as "Good morning", "Thank you very much", quotes included.
std::string quoted_list(const std::vector<std::string>& texts, const std::string& api_key) {
  std::string out;
  for (const auto& t : texts) out += (out.empty() ? "\"" : ", \"") + excerpt(t, api_key) + "\"";
  return out;
}

// Turns one attempt into a verdict. A failure reported by the transport ends it early; otherwise
// the parser decides, so a successful status alone does not make a probe work.
ProbeResult run_probe(Transport& transport, const Probe& probe, const std::string& api_key) {
  Attempt attempt = transport.try_once(probe.request);
  ProbeResult result;
  result.status = attempt.status;
  result.elapsed = attempt.elapsed;
  if (attempt.failure) {
    result.verdict = attempt.failure->kind == FailureKind::blocked ? ProbeVerdict::blocked
                                                                   : ProbeVerdict::failed;
    result.answer = "not usable: " + attempt.failure->reason.english();
    // A transfer that never got an answer has no body to show.
    if (!attempt.body.empty()) result.body = excerpt(attempt.body, api_key);
    return result;
  }
  try {
    std::vector<std::string> texts = probe.parse(attempt.body);
    // Decoding needs the source text beside each translation; the double bound keeps both indexes
    // in range whatever count the parser returns.
    for (std::size_t i = 0; i < texts.size() && i < probe.texts.size(); ++i)
      texts[i] = decode_character_references(std::move(texts[i]), probe.texts[i]);
    result.verdict = ProbeVerdict::works;
    result.answer = "recognised: " + quoted_list(texts, api_key);
  } catch (const Failure& wrong) {
    // The verdict keeps the initial value ProbeResult gives it, and the body is added so the
    // reader can see what came instead.
    result.answer = "not recognised: " + wrong.reason().english();
    result.body = excerpt(attempt.body, api_key);
  }
  return result;
}

// With a key the list holds two probes; without one it holds two per keyless endpoint, a single
// text and then a batch, because an endpoint may answer one form and not the other.
std::vector<Probe> probes_for(const GoogleClientOptions& options, const ServiceChoice& service,
                              const std::string& target) {
  const std::string one = "Good morning, how are you?";
  const std::vector<std::string> two = {"Good morning", "Thank you very much"};
  std::vector<Probe> probes;
  if (service.cloud) {
    probes.push_back({"one text",
                      cloud_translate_request(service.base_url, target, {one}),
                      {one},
                      [](std::string_view body) { return parse_cloud_answer(body, 1); }});
    probes.push_back({"a batch of two texts",
                      cloud_translate_request(service.base_url, target, two), two,
                      [](std::string_view body) { return parse_cloud_answer(body, 2); }});
    return probes;
  }
  for (const auto& endpoint : keyless_endpoints()) {
    // An address set by the user replaces every endpoint's default, so all keyless clients are
    // then probed at that one server.
    const std::string base =
        options.base_url.empty() ? std::string(endpoint.default_base) : service.base_url;
    const std::string client(endpoint.client);
    // Copied so that the stored lambdas do not refer to the loop's endpoint.
    auto parse_single = endpoint.parse_single;
    auto parse_list = endpoint.parse_list;
    probes.push_back({client + ": one text",
                      endpoint.single_request(base, target, one, options.max_url_length, "auto"),
                      {one},
                      [parse_single](std::string_view body) {
                        return std::vector<std::string>{parse_single(body)};
                      }});
    probes.push_back({client + ": a batch of two texts",
                      endpoint.list_request(base, target, two, "auto"), two,
                      [parse_list](std::string_view body) { return parse_list(body, 2); }});
  }
  return probes;
}

std::vector<std::string> service_lines(const GoogleClientOptions& options,
                                       const ServiceChoice& service) {
  std::string kind = service.cloud
                         ? "Cloud Translation API v2 with the key in " + std::string(API_KEY_ENV)
                         : std::string("keyless requests");
  std::string address;
  // Only an address the user typed could contain the key, so it goes through url_for_display; the
  // other branches print built-in addresses.
  if (!options.base_url.empty()) {
    address = url_for_display(service.base_url, options.api_key) + " (from " +
              std::string(ENDPOINT_ENV) + ")";
  } else if (service.cloud) {
    address = service.base_url;
  } else {
    for (const auto& endpoint : keyless_endpoints())
      address += (address.empty() ? "" : ", ") + std::string(endpoint.default_base) + " (" +
                 std::string(endpoint.client) + ")";
  }
  return {"service: " + service.name + ", " + kind, "address: " + address};
}

// With working false it lists every other verdict, blocked as well as failed.
std::string joined_titles(const ServiceCheckReport& report, bool working) {
  std::string out;
  for (std::size_t i = 0; i < report.results.size(); ++i)
    if ((report.results[i].verdict == ProbeVerdict::works) == working)
      out += (out.empty() ? "" : ", ") + report.requests[i].title;
  return out;
}

// If the single text passes and the batch fails, this gives "translation works (one text); these
// do not: a batch of two texts." plus the request to include the output. The advice about blocking
// appears only when nothing works.
std::string result_sentence(const ServiceCheckReport& report) {
  constexpr const char* INCLUDE = " Include this output when you report a translation problem.";
  std::size_t working = 0;
  bool blocked = false;
  for (const auto& r : report.results) {
    if (r.verdict == ProbeVerdict::works) ++working;
    if (r.verdict == ProbeVerdict::blocked) blocked = true;
  }
  if (working == report.results.size())
    return working == 2 ? "both requests work." : "every request works.";
  if (working > 0)
    return "translation works (" + joined_titles(report, true) +
           "); these do not: " + joined_titles(report, false) + "." + INCLUDE;
  std::string text = "no request works.";
  if (blocked)
    text +=
        " Google is blocking requests from this network: wait a while (such a block lasts "
        "minutes to hours), try another network, or set " +
        std::string(API_KEY_ENV) + " to use the official Cloud Translation API.";
  return text + INCLUDE;
}

}  // namespace

ServiceCheckReport check_service(const GoogleClientOptions& options, const std::string& target,
                                 std::stop_token stop, const ServiceCheckObserver& observer) {
  ServiceCheckReport report;
  ServiceChoice service;
  // A malformed key or address ends the check before anything is sent: the observer is not called,
  // and requests and results stay empty.
  try {
    service = choose_service(options);
  } catch (const Failure& e) {
    report.unusable = e.what();
    report.result = "the service cannot be checked.";
    return report;
  }
  report.service = service_lines(options, service);
  // At this point the report holds only the service lines. Each observer callback is optional and
  // is tested before its call.
  if (observer.started) observer.started(report);

  Transport transport(transport_options(options, service), std::move(stop));
  for (const auto& probe : probes_for(options, service, target)) {
    ProbeRequest shown;
    shown.title = probe.title;
    shown.request = (probe.request.post ? "POST " : "GET ") +
                    url_for_display(probe.request.url, options.api_key);
    if (probe.request.post) shown.body = excerpt(probe.request.body, options.api_key);
    if (observer.sending) observer.sending(shown);
    ProbeResult result = run_probe(transport, probe, options.api_key);
    if (observer.done) observer.done(shown, result);
    report.works = report.works || result.verdict == ProbeVerdict::works;
    // Moved only after the observer's last use of both; the two pushes must stay paired, since
    // joined_titles looks up a result's title by its index.
    report.requests.push_back(std::move(shown));
    report.results.push_back(std::move(result));
  }
  report.result = result_sentence(report);
  return report;
}

}  // namespace kotrel::google
