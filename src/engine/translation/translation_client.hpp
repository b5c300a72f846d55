// What the program needs of an online translation client, and how it gets one: the two interfaces
// every engine implements. A client's calls fail with Failure (engine/failure_reason.hpp), whose
// kind says what the failure means for the service, and end with Cancelled on a stop.
#pragma once

#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "engine/cancellation.hpp"
#include "engine/failure_reason.hpp"
#include "engine/translation/service_check.hpp"

namespace kotrel {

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
  // Sends the service a few requests translating into `target`, each once, and reports what came
  // of them (service_check.hpp). Throws Cancelled once `stop` is requested. A provider without a
  // check of its own says it cannot be checked.
  virtual ServiceCheckReport check_service(const std::string& target, std::stop_token stop,
                                           const ServiceCheckObserver& observer) const;
};

// The product's provider: the Google client, or an unavailable provider when the program was
// built without it.
std::unique_ptr<TranslationClientProvider> make_default_provider();

}  // namespace kotrel
