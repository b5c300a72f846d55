// A scripted TranslationClient and provider for tests, and a reporter that records every report.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/job/srt_job.hpp"
#include "engine/translation/translation_client.hpp"

namespace kotrel::test {

// What the fake client does; shared by every client the provider creates. Thread-safe.
struct FakeScript {
  bool available = true;
  bool fail_create = false;
  // What the provider names as its service; clients of one name share kept translations.
  std::string service = "fake-service";
  // list_languages result; nullopt makes it throw.
  std::optional<LanguageList> languages = LanguageList{{"Vietnamese", "vi"}, {"English", "en"}};
  // Deterministic "translation"; by default "<target>:" + text, and "" for "".
  std::function<std::string(const std::string& target, const std::string& text)> translate;
  // translate_text throws for these texts; translate_list throws when the batch holds any.
  std::set<std::string> failing_texts;
  bool fail_every_list = false;
  bool fail_every_text = false;
  // What the failures above say about the service.
  FailureKind failure_kind = FailureKind::other;
  // translate_list calls (counted from 0 over every client) during which the service is to have
  // said "too many requests" once.
  std::set<std::size_t> rate_limited_list_calls;

  // Records (guarded by mutex); off for tests that measure the job's own memory.
  bool record_calls = true;
  mutable std::mutex mutex;
  std::vector<std::vector<std::string>> list_calls;
  std::vector<std::string> text_calls;
  std::vector<std::pair<std::string, std::string>> created;  // (source, target)
  std::size_t list_call_count = 0;                           // counted even when not recorded

  std::string translated(const std::string& target, const std::string& text) const;
};

class FakeProvider : public TranslationClientProvider {
 public:
  explicit FakeProvider(std::shared_ptr<FakeScript> script = std::make_shared<FakeScript>())
      : script_(std::move(script)) {}
  bool available() const override { return script_->available; }
  std::string service_identity() const override;
  std::unique_ptr<TranslationClient> create_default() const override;
  std::unique_ptr<TranslationClient> create(const std::string& source, const std::string& target,
                                            std::stop_token stop) const override;
  FakeScript& script() const { return *script_; }

 private:
  std::shared_ptr<FakeScript> script_;
};

// Records every report as a line: "log:<msg>", "prog:<cur>/<total>", "done:<path>",
// "error:<desc>", "cancelled", "finish". Thread-safe.
class RecordingReporter : public LogReporter {
 public:
  void log_cb(const std::string& message) override;
  void prog_cb(long long current, long long total) override;
  void done_cb(const std::string& out_file) override;
  void error_cb(const std::string& description) override;
  void cancel_cb() override;
  void finish_cb() override;

  std::vector<std::string> events() const;
  // Only the log_cb messages.
  std::vector<std::string> logs() const;

 private:
  void add(std::string event);
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

}  // namespace kotrel::test
