// A translation client that answers at once with the texts unchanged: for benchmarks and fuzzing,
// where the figures and findings should be the program's own, not a service's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/translation/translation_client.hpp"

namespace kotrel::test {

class InstantClient : public TranslationClient {
 public:
  LanguageList list_languages() override { return {{"Vietnamese", "vi"}, {"English", "en"}}; }
  std::vector<std::string> translate_list(const std::vector<std::string>& texts) override {
    return texts;
  }
  std::string translate_text(const std::string& text) override { return text; }
};

class InstantProvider : public TranslationClientProvider {
 public:
  bool available() const override { return true; }
  std::unique_ptr<TranslationClient> create_default() const override {
    return std::make_unique<InstantClient>();
  }
  std::unique_ptr<TranslationClient> create(const std::string&, const std::string&,
                                            std::stop_token) const override {
    return std::make_unique<InstantClient>();
  }
};

}  // namespace kotrel::test
