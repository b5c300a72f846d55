// What the program needs of an online translation client, and how it gets one.
#pragma once

#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace kotrel {

// Every client failure; what() is a description the user can read.
class TranslationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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
  // Whether the last translate_list or translate_text call sent anything to the service. A client
  // that answers some calls itself (from a store of earlier translations) says no for those, and
  // the job then skips the pause that paces the service.
  virtual bool last_call_reached_service() const { return true; }
};

// Decides availability once and creates clients. Passed in, so tests can script the client.
class TranslationClientProvider {
 public:
  virtual ~TranslationClientProvider() = default;
  virtual bool available() const = 0;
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
