// The self-check of a translation service, whatever the engine: the requests a provider sends to
// every way it would translate, each once and without retries, and what came of each, for a user
// to put in a report. Each provider makes its own requests (TranslationClientProvider::
// check_service); front ends print the report. Nothing in it shows a secret such as an API key.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kotrel {

enum class ProbeVerdict { works, blocked, failed };

// A request of the check, as the user may see it.
struct ProbeRequest {
  std::string title;    // "gtx: one text", or "one text" for a single way
  std::string request;  // "GET <url>" or "POST <url>", without a secret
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

// Told as the check goes: `started` once the service is known (a report with its `service` lines),
// `sending` before each request goes out (a service that never answers keeps the user waiting on
// it), `done` after it.
struct ServiceCheckObserver {
  std::function<void(const ServiceCheckReport&)> started;
  std::function<void(const ProbeRequest&)> sending;
  std::function<void(const ProbeRequest&, const ProbeResult&)> done;
};

}  // namespace kotrel
