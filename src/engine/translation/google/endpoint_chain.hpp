// The keyless endpoints of Google's translation service, in the order a client tries them, and
// which of them are resting after a block or an outage. Google blocks the gtx client of whole
// networks for minutes to hours (a 429 with its "unusual traffic" page) while other keyless
// clients still answer, so a job goes on with the next endpoint, and later jobs of the process
// start there until the rest is over.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/translation/google/wire_format.hpp"

namespace kotrel::google {

// How long an endpoint found blocked or down is left alone: a block lasts minutes to hours.
inline constexpr std::chrono::minutes ENDPOINT_REST{10};
// Failures of an answering endpoint (server errors, unreadable answers, refusals) in a row, with
// no success between them, after which the next endpoint takes over. Blocks, lost connections
// and time-outs hand over at once.
inline constexpr int ENDPOINT_FAILURES_TO_SWITCH = 3;

// One keyless endpoint: where it is and its wire format (request shapes and answer parser).
struct KeylessEndpoint {
  std::string_view client;        // the `client` parameter, which also names it in the log
  std::string_view default_base;  // Google's host for it, used unless a test server is set
  HttpRequest (*single_request)(const std::string& base, const std::string& target,
                                const std::string& text, std::size_t max_url_length,
                                const std::string& source);
  HttpRequest (*list_request)(const std::string& base, const std::string& target,
                              const std::vector<std::string>& texts, const std::string& source);
  std::vector<std::string> (*parse_list)(std::string_view body, std::size_t count);
  std::string (*parse_single)(std::string_view body);
  // A list request is used only after one was answered text for text; until then, and for good
  // once one was not, texts go one per request.
  bool list_needs_proof;
};

// gtx first (what the program has always used), then dict-chrome-ex, then at.
const std::vector<KeylessEndpoint>& keyless_endpoints();

// Which endpoints rest, shared by every client of the process unless a test brings its own.
class EndpointRest {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit EndpointRest(Clock clock = {});

  // `key` names an endpoint at one address.
  void start(const std::string& key);
  bool resting(const std::string& key) const;

  static const std::shared_ptr<EndpointRest>& process();

 private:
  std::chrono::steady_clock::time_point now() const;
  Clock clock_;
  mutable std::mutex mutex_;
  std::map<std::string, std::chrono::steady_clock::time_point> until_;
};

}  // namespace kotrel::google
