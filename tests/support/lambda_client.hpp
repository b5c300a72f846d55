// A translation client made of functions, and a provider of such clients: for a test, benchmark
// or fuzzer that needs one particular behaviour of a client without writing a class for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "engine/cancellation.hpp"
#include "engine/translation/translation_client.hpp"

namespace kotrel::test {

// What a client does. An unset function keeps the default: texts come back unchanged at once,
// the languages are Vietnamese and English, every call reaches the service and none was
// rate-limited.
struct ClientCalls {
  std::function<std::vector<std::string>(const std::vector<std::string>&)> translate_list;
  std::function<std::string(const std::string&)> translate_text;
  std::function<LanguageList()> list_languages;
  std::function<bool()> last_call_reached_service;
  std::function<std::size_t()> rate_limited_answers;
};

class LambdaClient : public TranslationClient {
 public:
  explicit LambdaClient(ClientCalls calls) : calls_(std::move(calls)) {}
  LanguageList list_languages() override {
    return calls_.list_languages ? calls_.list_languages()
                                 : LanguageList{{"Vietnamese", "vi"}, {"English", "en"}};
  }
  std::vector<std::string> translate_list(const std::vector<std::string>& texts) override {
    return calls_.translate_list ? calls_.translate_list(texts) : texts;
  }
  std::string translate_text(const std::string& text) override {
    return calls_.translate_text ? calls_.translate_text(text) : text;
  }
  std::size_t rate_limited_answers() const override {
    return calls_.rate_limited_answers ? calls_.rate_limited_answers() : 0;
  }
  bool last_call_reached_service() const override {
    return calls_.last_call_reached_service ? calls_.last_call_reached_service() : true;
  }

 private:
  ClientCalls calls_;
};

// Always available. Each client gets the calls that `make` returns for its source, target and
// stop token (the default client: "auto", "" and a token never stopped).
class LambdaProvider : public TranslationClientProvider {
 public:
  using MakeCalls = std::function<ClientCalls(const std::string& source, const std::string& target,
                                              std::stop_token stop)>;

  // Every client does the same; `service` is what the provider names as its service.
  explicit LambdaProvider(ClientCalls calls = {}, std::string service = {})
      : LambdaProvider([calls = std::move(calls)](auto&&...) { return calls; },
                       std::move(service)) {}
  explicit LambdaProvider(MakeCalls make, std::string service = {})
      : make_(std::move(make)), service_(std::move(service)) {}

  bool available() const override { return true; }
  std::string service_identity() const override { return service_; }
  std::unique_ptr<TranslationClient> create_default() const override {
    return std::make_unique<LambdaClient>(make_("auto", "", std::stop_token()));
  }
  std::unique_ptr<TranslationClient> create(const std::string& source, const std::string& target,
                                            std::stop_token stop) const override {
    return std::make_unique<LambdaClient>(make_(source, target, std::move(stop)));
  }

 private:
  MakeCalls make_;
  std::string service_;
};

// Clients whose translation calls hang until their job is asked to stop and then end with
// Cancelled, as a cancellable client does while the service never answers; `started` counts the
// calls that have begun to hang.
inline std::shared_ptr<LambdaProvider> hanging_provider(std::shared_ptr<std::atomic<int>> started) {
  return std::make_shared<LambdaProvider>(
      [started](const std::string&, const std::string&, std::stop_token stop) {
        auto hang = [started, stop] {
          started->fetch_add(1);
          std::mutex mutex;
          std::condition_variable_any woken;
          std::unique_lock lock(mutex);
          woken.wait(lock, stop, [] { return false; });
          throw Cancelled();
        };
        ClientCalls calls;
        calls.translate_list = [hang](const std::vector<std::string>&) -> std::vector<std::string> {
          hang();
          return {};
        };
        calls.translate_text = [hang](const std::string&) -> std::string {
          hang();
          return {};
        };
        calls.list_languages = [] { return LanguageList{{"Vietnamese", "vi"}}; };
        return calls;
      });
}

}  // namespace kotrel::test
