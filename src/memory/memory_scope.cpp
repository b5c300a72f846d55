#include "memory/memory_scope.hpp"

#ifdef KOTREL_WITH_TRANSLATOR
#include <curl/curl.h>

#include <memory>
#endif

namespace kotrel::memory {

namespace {

#ifdef KOTREL_WITH_TRANSLATOR
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool has_part(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  const bool present = curl_url_get(url, part, &value, 0) == CURLUE_OK && value;
  curl_free(value);
  return present;
}

// One space-separated word of an identity: a URL loses its credentials, anything else stays.
std::optional<std::string> clean_word(const std::string& word) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return std::nullopt;
  if (curl_url_set(url.get(), CURLUPART_URL, word.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    // Not a URL libcurl reads; then an '@' may be a login we cannot take out.
    if (word.find('@') != std::string::npos) return std::nullopt;
    return word;
  }
  bool changed = false;
  for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
    if (!has_part(url.get(), part)) continue;
    if (curl_url_set(url.get(), part, nullptr, 0) != CURLUE_OK) return std::nullopt;
    changed = true;
  }
  // Unchanged words stay byte for byte: libcurl would normalise them, which changes the scope of
  // translations kept before.
  if (!changed) return word;
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text) {
    curl_free(text);
    return std::nullopt;
  }
  std::string cleaned(text);
  curl_free(text);
  // libcurl gives an address without a path the path "/"; the same address without credentials
  // has none, and both are one service.
  if (cleaned.ends_with('/') && !word.ends_with('/')) cleaned.pop_back();
  return cleaned;
}
#else
// Without libcurl there is no endpoint address to read: a word with an '@' is refused whole.
std::optional<std::string> clean_word(const std::string& word) {
  if (word.find('@') != std::string::npos) return std::nullopt;
  return word;
}
#endif

}  // namespace

std::optional<std::string> without_credentials(std::string_view service_identity) {
  std::string result;
  std::size_t start = 0;
  while (start <= service_identity.size()) {
    std::size_t end = service_identity.find(' ', start);
    if (end == std::string_view::npos) end = service_identity.size();
    std::optional<std::string> word =
        clean_word(std::string(service_identity.substr(start, end - start)));
    if (!word) return std::nullopt;
    result += *word;
    if (end < service_identity.size()) result += ' ';
    start = end + 1;
  }
  return result;
}

std::optional<MemoryScope> memory_scope(std::string_view service_identity, std::string_view source,
                                        std::string_view target) {
  if (service_identity.empty()) return std::nullopt;
  std::optional<std::string> service = without_credentials(service_identity);
  if (!service) return std::nullopt;
  std::string scope_target =
      source == "auto" ? std::string(target) : std::string(source) + ">" + std::string(target);
  return MemoryScope{std::move(*service), std::move(scope_target)};
}

}  // namespace kotrel::memory
