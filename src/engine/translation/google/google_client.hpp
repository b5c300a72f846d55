// The Google translation client over HTTPS (libcurl): the chain of keyless endpoints by default
// (endpoint_chain.hpp), or the Cloud Translation API v2 alone when an API key is set; and the
// provider that creates it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/translation/google/attempt_limits.hpp"
#include "engine/translation/translation_client.hpp"

namespace kotrel {

namespace google {
class EndpointRest;
}

inline constexpr const char* GOOGLE_WEB_BASE_URL = "https://translate.googleapis.com";
inline constexpr const char* GOOGLE_CLOUD_BASE_URL = "https://translation.googleapis.com";
inline constexpr const char* API_KEY_ENV = "KOTREL_GOOGLE_API_KEY";
inline constexpr const char* ENDPOINT_ENV = "KOTREL_TRANSLATE_ENDPOINT";

// The attempt limits (timeouts, retries, waits) are those of every request the client sends.
struct GoogleClientOptions : google::AttemptLimits {
  // Replaces the base URL of the backend in use; must be http:// or https://. Empty: Google's.
  std::string base_url;
  // Non-empty selects the Cloud Translation API v2; sent only in the X-Goog-Api-Key header.
  std::string api_key;
  // Code points of text in one request; larger batches and texts are split.
  std::size_t max_request_chars = 5'000;
  // Texts per request for the Cloud API.
  std::size_t max_cloud_texts = 128;
  // Longer keyless single-text GET URLs are sent as POST with a form body instead.
  std::size_t max_url_length = 2'000;
  // The language list at start-up (create_default()) gets one attempt bounded by this in all:
  // the window waits for it, and the built-in list will do when it fails.
  std::chrono::milliseconds language_list_timeout{5'000};
  // The language translated from, sent as sl (keyless) or source (Cloud API); "auto": the service
  // detects it, and the Cloud API is sent none.
  std::string source = "auto";
  // Which keyless endpoints rest after a block or an outage; empty: the process's own record,
  // shared by all its clients.
  std::shared_ptr<google::EndpointRest> endpoint_rest;
};

// Options from KOTREL_GOOGLE_API_KEY and KOTREL_TRANSLATE_ENDPOINT.
GoogleClientOptions google_options_from_environment();

class GoogleClient : public TranslationClient {
 public:
  // Throws Failure when the base URL is not an http:// or https:// URL. Once `stop` is
  // requested, every call ends early (waits and transfers included) by throwing Cancelled.
  GoogleClient(GoogleClientOptions options, std::string target, std::stop_token stop = {});
  ~GoogleClient() override;
  GoogleClient(const GoogleClient&) = delete;
  GoogleClient& operator=(const GoogleClient&) = delete;

  LanguageList list_languages() override;
  std::vector<std::string> translate_list(const std::vector<std::string>& texts) override;
  std::string translate_text(const std::string& text) override;
  std::size_t rate_limited_answers() const override;
  // A line when a job moves to the next keyless endpoint, or starts past a resting one.
  std::vector<std::string> take_notices() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class GoogleClientProvider : public TranslationClientProvider {
 public:
  explicit GoogleClientProvider(GoogleClientOptions options) : options_(std::move(options)) {}
  bool available() const override { return true; }
  // "google-web <base URL>" or, with an API key, "google-cloud-v2 <base URL>": the key itself
  // never appears.
  std::string service_identity() const override;
  // Clients target English; used only to list languages, with one attempt of at most
  // language_list_timeout.
  std::unique_ptr<TranslationClient> create_default() const override;
  // `source`: a service code, or "auto" for the service to detect it.
  std::unique_ptr<TranslationClient> create(const std::string& source, const std::string& target,
                                            std::stop_token stop) const override;
  // One text and a batch of two to each keyless endpoint, or to the Cloud API with a key
  // (service_check.hpp).
  ServiceCheckReport check_service(const std::string& target, std::stop_token stop,
                                   const ServiceCheckObserver& observer) const override;

 private:
  GoogleClientOptions options_;
};

// The languages of the keyless endpoint (English name, code), in a fixed order.
const LanguageList& google_web_languages();

namespace google {

struct TransportOptions;

// The service that clients with given options talk to.
struct ServiceChoice {
  std::string base_url;  // checked, without trailing slashes
  bool cloud =
      false;  // the Cloud Translation API v2 (an API key is set); else the keyless endpoint
  bool loopback = false;
  // How messages name it: "Google Translate" for Google's own hosts, else "the translation server
  // at <host:port>".
  std::string name;
  // <host:port> of a server that is not Google's; empty for Google's.
  std::string authority;
};

// Throws Failure when the base URL is not an http:// or https:// URL, or the key holds
// characters that no key has.
ServiceChoice choose_service(const GoogleClientOptions& options);
TransportOptions transport_options(const GoogleClientOptions& options,
                                   const ServiceChoice& service);

}  // namespace google

}  // namespace kotrel
