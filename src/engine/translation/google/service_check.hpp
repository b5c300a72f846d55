// The self-check of the translation service: one single-text request and one two-text batch to
// every way the program would translate (each keyless endpoint of the chain, or the Cloud API when
// a key is set), each sent once without retries, with what came of it, for a user to put in a
// report. Front ends print the report; nothing here shows the API key.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace kotrel {
struct GoogleClientOptions;
}  // namespace kotrel

namespace kotrel::google {

enum class ProbeVerdict { works, blocked, failed };

// A request of the check, as the user may see it.
struct ProbeRequest {
  std::string title;    // "gtx: one text", or "one text" for the Cloud API
  std::string request;  // "GET <url>" or "POST <url>", without the key
  std::string body;     // the start of a POST's body; empty for a GET
};

struct ProbeResult {
  long status = 0;  // 0: no answer
  std::chrono::milliseconds elapsed{0};
  ProbeVerdict verdict = ProbeVerdict::failed;
  // "recognised: \"...\"", "not usable: <failure>" or "not recognised: <reason>".
  std::string answer;
  std::string body;  // the start of the answer when it was not usable, else empty
};

struct ServiceCheckReport {
  // "service: ..." and "address: ..." lines, without line ends; empty when `unusable` is set.
  std::vector<std::string> service;
  // Why the options cannot be used at all (a bad address or key); empty otherwise.
  std::string unusable;
  std::vector<ProbeRequest> requests;
  std::vector<ProbeResult> results;
  // At least one way to translate works.
  bool works = false;
  // The closing sentence.
  std::string result;
};

// Runs the check. `sending` is called before each request goes out (a service that never answers
// keeps the user waiting on it), `done` after it. Throws Cancelled once `stop` is requested.
ServiceCheckReport check_service(
    const GoogleClientOptions& options, const std::string& target, std::stop_token stop,
    const std::function<void(const ServiceCheckReport&)>& started = {},
    const std::function<void(const ProbeRequest&)>& sending = {},
    const std::function<void(const ProbeRequest&, const ProbeResult&)>& done = {});

}  // namespace kotrel::google
