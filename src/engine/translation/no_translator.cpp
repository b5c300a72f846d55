// The stand-in for a program built without the Google client: never available, creates nothing.
#include "engine/translation/translation_client.hpp"

namespace kotrel {

namespace {

class UnavailableProvider : public TranslationClientProvider {
 public:
  bool available() const override { return false; }
  std::unique_ptr<TranslationClient> create_default() const override { fail(); }
  std::unique_ptr<TranslationClient> create(const std::string&, const std::string&,
                                            std::stop_token) const override {
    fail();
  }

 private:
  [[noreturn]] static void fail() { throw Failure(FailureCode::no_translator); }
};

}  // namespace

std::unique_ptr<TranslationClientProvider> make_default_provider() {
  return std::make_unique<UnavailableProvider>();
}

}  // namespace kotrel
