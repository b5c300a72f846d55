// The Google translation client over HTTPS (libcurl): the keyless web endpoint by default, or the
// Cloud Translation API v2 when an API key is set; and the provider that creates it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/translation_client.hpp"

namespace kotrel {

inline constexpr const char* GOOGLE_WEB_BASE_URL = "https://translate.googleapis.com";
inline constexpr const char* GOOGLE_CLOUD_BASE_URL = "https://translation.googleapis.com";
inline constexpr const char* API_KEY_ENV = "KOTREL_GOOGLE_API_KEY";
inline constexpr const char* ENDPOINT_ENV = "KOTREL_TRANSLATE_ENDPOINT";

struct GoogleClientOptions {
  // Replaces the base URL of the backend in use; must be http:// or https://. Empty: Google's.
  std::string base_url;
  // Non-empty selects the Cloud Translation API v2; sent only in the X-Goog-Api-Key header.
  std::string api_key;
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds request_timeout{30'000};
  // Retries after a rate limit, a server error, a timeout or a dropped connection; the n-th retry
  // waits first_retry_delay * 2^(n-1), or the answer's Retry-After capped at max_retry_after.
  int max_retries = 3;
  std::chrono::milliseconds first_retry_delay{1'000};
  std::chrono::milliseconds max_retry_after{30'000};
  // How the client waits between attempts; empty means std::this_thread::sleep_for.
  std::function<void(std::chrono::milliseconds)> sleep;
  // Code points of text in one request; larger batches and texts are split.
  std::size_t max_request_chars = 5'000;
  // Texts per request for the Cloud API.
  std::size_t max_cloud_texts = 128;
  // Longer keyless GET URLs are sent as POST with a form body instead.
  std::size_t max_url_length = 2'000;
};

// Options from KOTREL_GOOGLE_API_KEY and KOTREL_TRANSLATE_ENDPOINT.
GoogleClientOptions google_options_from_environment();

class GoogleClient : public TranslationClient {
 public:
  // Throws TranslationError when the base URL is not an http:// or https:// URL.
  GoogleClient(GoogleClientOptions options, std::string target);
  ~GoogleClient() override;
  GoogleClient(const GoogleClient&) = delete;
  GoogleClient& operator=(const GoogleClient&) = delete;

  LanguageList list_languages() override;
  std::vector<std::string> translate_list(const std::vector<std::string>& texts) override;
  std::string translate_text(const std::string& text) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class GoogleClientProvider : public TranslationClientProvider {
 public:
  explicit GoogleClientProvider(GoogleClientOptions options) : options_(std::move(options)) {}
  bool available() const override { return true; }
  // Clients target English; used only to list languages.
  std::unique_ptr<TranslationClient> create_default() const override;
  // `source` must be "auto": the service always detects the source language.
  std::unique_ptr<TranslationClient> create(const std::string& source, const std::string& target,
                                            std::stop_token stop) const override;

 private:
  GoogleClientOptions options_;
};

// The languages of the keyless endpoint (English name, code), in a fixed order.
const LanguageList& google_web_languages();

// Answer parsing and text splitting, exposed for tests.
namespace google_detail {

// Turns the empty slots of a JavaScript-style array ("[1,,2]", "[,1]", "[1,]") into nulls so a
// strict JSON parser accepts it; commas inside strings are left alone.
std::string fill_empty_slots(std::string_view text);
// The keyless /translate_a/single answer: the concatenated sentence translations.
std::string parse_single_answer(std::string_view body);
// The keyless /translate_a/t answer for `count` texts.
std::vector<std::string> parse_list_answer(std::string_view body, std::size_t count);
// A Cloud API v2 translate answer for `count` texts.
std::vector<std::string> parse_cloud_answer(std::string_view body, std::size_t count);
LanguageList parse_cloud_languages(std::string_view body);

// A piece of a long text and what joins it to the next piece.
struct TextPiece {
  std::string text;
  std::string joiner;
};
// Cuts `text` into pieces of at most `max_chars` code points: after a sentence end where one
// fits, else at whitespace, else between code points. Pieces plus joiners give back the text.
std::vector<TextPiece> split_long_text(std::string_view text, std::size_t max_chars);

}  // namespace google_detail

}  // namespace kotrel
