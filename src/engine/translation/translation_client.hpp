// What the program needs of an online translation client, and how it gets one.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "engine/failure_reason.hpp"

namespace kotrel {

// What a failed call says about the service, which decides whether more calls are worth making.
enum class FailureKind {
  other,        // nothing known about the service: a local problem, or a scripted failure
  unreachable,  // no answer: the connection could not be made or broke off
  timed_out,    // no answer in time
  overloaded,   // the service answered 429 (too many requests) or a 5xx server error
  refusing,     // the service turns every request of ours away: a redirect, a refused key, a wrong
                // address (401, 403, 404, 405)
  rejected,     // the service refused this one request (another 4xx): a problem of its texts
  bad_answer,   // an answer of a shape the client does not know
  unreadable,   // an answer that is no answer at all: a web page, an empty body, a 204, a status
                // outside 100-599 (a captive portal, a proxy in the way)
  blocked,      // the service shows its "unusual traffic" page: it blocks this network for now
  exhausted,    // every way to the service is blocked or down: no call can pass for now
};

// True for the kinds that say the service itself is down or refusing us, so that further calls
// would fail the same way.
constexpr bool is_service_failure(FailureKind kind) {
  return kind == FailureKind::unreachable || kind == FailureKind::timed_out ||
         kind == FailureKind::overloaded || kind == FailureKind::refusing ||
         kind == FailureKind::unreadable || kind == FailureKind::blocked ||
         kind == FailureKind::exhausted;
}

// Every client failure; what() is a description the user can read, and the code (when set) says
// it for a front end in another language.
class TranslationError : public std::runtime_error, public CodedFailure {
 public:
  explicit TranslationError(const std::string& description, FailureKind kind = FailureKind::other,
                            CodedFailure code = CodedFailure())
      : std::runtime_error(description), CodedFailure(std::move(code)), kind_(kind) {}
  explicit TranslationError(const char* description, FailureKind kind = FailureKind::other)
      : std::runtime_error(description), kind_(kind) {}
  FailureKind kind() const noexcept { return kind_; }

 private:
  FailureKind kind_;
};

// (English language name, service code) in the client's own order.
using LanguageList = std::vector<std::pair<std::string, std::string>>;

class TranslationClient {
 public:
  virtual ~TranslationClient() = default;
  virtual LanguageList list_languages() = 0;
  // Exactly one result per text, in order; empty texts give empty results.
  virtual std::vector<std::string> translate_list(const std::vector<std::string>& texts) = 0;
  virtual std::string translate_text(const std::string& text) = 0;
  // How many answers so far said "too many requests" (HTTP 429), those of calls that succeeded
  // on a retry included: the job slows down when this grows.
  virtual std::size_t rate_limited_answers() const { return 0; }
  // Whether the last translate_list or translate_text call sent anything to the service. A client
  // that answers some calls itself (from a store of earlier translations) says no for those, and
  // the job then skips the pause that paces the service.
  virtual bool last_call_reached_service() const { return true; }
  // Lines for the job's log about the client's own state since the last call (a store of earlier
  // translations that could not be used, say); each line is handed out once.
  virtual std::vector<std::string> take_notices() { return {}; }
};

// Decides availability once and creates clients. Passed in, so tests can script the client.
class TranslationClientProvider {
 public:
  virtual ~TranslationClientProvider() = default;
  virtual bool available() const = 0;
  // Names the service that the clients translate with: its kind and address, never a secret.
  // Translations kept from earlier runs are kept apart by it; empty when the provider cannot say,
  // and then nothing of its clients is kept.
  virtual std::string service_identity() const { return {}; }
  // A client with its own defaults, used only to list languages.
  virtual std::unique_ptr<TranslationClient> create_default() const = 0;
  // A client translating from `source` ("auto") into `target`. Once `stop` is requested, its
  // calls end early (waits and transfers included) by throwing Cancelled.
  virtual std::unique_ptr<TranslationClient> create(const std::string& source,
                                                    const std::string& target,
                                                    std::stop_token stop) const = 0;
};

// The product's provider: the Google client, or an unavailable provider when the program was
// built without it.
std::unique_ptr<TranslationClientProvider> make_default_provider();

}  // namespace kotrel
