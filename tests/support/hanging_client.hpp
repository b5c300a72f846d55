// A translation client whose calls hang until the job is asked to stop and then end with
// Cancelled, as a cancellable client does while the service never answers: for measuring and
// testing how fast a stop reaches a job that waits for a request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/job/cancellation.hpp"
#include "engine/translation/translation_client.hpp"

namespace kotrel::test {

// Shared by the provider and its clients.
struct HangCounter {
  std::atomic<int> hanging_calls{0};  // calls that have started to hang
};

class HangingClient : public TranslationClient {
 public:
  HangingClient(std::stop_token stop, std::shared_ptr<HangCounter> counter)
      : stop_(std::move(stop)), counter_(std::move(counter)) {}

  LanguageList list_languages() override { return {{"Vietnamese", "vi"}}; }
  std::vector<std::string> translate_list(const std::vector<std::string>&) override { hang(); }
  std::string translate_text(const std::string&) override { hang(); }

 private:
  [[noreturn]] void hang() {
    counter_->hanging_calls.fetch_add(1);
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait(lock, stop_, [] { return false; });
    throw Cancelled();
  }

  std::stop_token stop_;
  std::shared_ptr<HangCounter> counter_;
};

class HangingProvider : public TranslationClientProvider {
 public:
  bool available() const override { return true; }
  std::unique_ptr<TranslationClient> create_default() const override {
    return std::make_unique<HangingClient>(std::stop_token(), counter_);
  }
  std::unique_ptr<TranslationClient> create(const std::string&, const std::string&,
                                            std::stop_token stop) const override {
    return std::make_unique<HangingClient>(std::move(stop), counter_);
  }
  int hanging_calls() const { return counter_->hanging_calls.load(); }

 private:
  std::shared_ptr<HangCounter> counter_ = std::make_shared<HangCounter>();
};

}  // namespace kotrel::test
