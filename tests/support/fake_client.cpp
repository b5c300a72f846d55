/*
 * Plays a translation service from a script that the test fills in. Clients hold a reference to
 * the provider's script, so a change to it reaches clients already created, and what they are
 * asked is recorded there under its mutex. The reporter likewise gathers callbacks from different
 * threads into one ordered list.
 */
#include "support/fake_client.hpp"

#include "support/error_of.hpp"

namespace kotrel::test {

// A scripted `translate` replaces the default rule altogether, so it also gets to see empty texts.
std::string FakeScript::translated(const std::string& target, const std::string& text) const {
  if (translate) return translate(target, text);
  return text.empty() ? std::string() : target + ":" + text;
}

namespace {

// Does not own the script: the FakeScript must outlive every client made from it.
class FakeClient : public TranslationClient {
 public:
  FakeClient(FakeScript& script, std::string target)
      : script_(script), target_(std::move(target)) {}

  LanguageList list_languages() override {
    if (!script_.languages) throw scripted_failure("fake: language list unavailable");
    return *script_.languages;
  }

  std::vector<std::string> translate_list(const std::vector<std::string>& texts) override {
    {
      std::lock_guard lock(script_.mutex);
      if (script_.record_calls) script_.list_calls.push_back(texts);
      // The post-increment yields the old count, so a set holding 1 marks the second list call
      // over all clients, whichever client makes it.
      if (script_.rate_limited_list_calls.count(script_.list_call_count++)) ++rate_limited_;
    }
    if (script_.fail_every_list)
      throw scripted_failure("fake: batch refused", script_.failure_kind);
    std::vector<std::string> out;
    for (const auto& t : texts) {
      // One failing text loses the whole batch, including the texts translated before it, although
      // the call stays on record.
      if (script_.failing_texts.count(t))
        throw scripted_failure("fake: cannot translate '" + t + "'", script_.failure_kind);
      out.push_back(script_.translated(target_, t));
    }
    return out;
  }

  std::string translate_text(const std::string& text) override {
    // Recorded before the failure test, so refused texts show up in `text_calls` too.
    if (script_.record_calls) {
      std::lock_guard lock(script_.mutex);
      script_.text_calls.push_back(text);
    }
    if (script_.fail_every_text || script_.failing_texts.count(text))
      throw scripted_failure("fake: cannot translate '" + text + "'", script_.failure_kind);
    return script_.translated(target_, text);
  }

  std::size_t rate_limited_answers() const override { return rate_limited_; }

 private:
  FakeScript& script_;
  std::string target_;
  std::size_t rate_limited_ = 0;
};

}  // namespace

std::string FakeProvider::service_identity() const {
  std::lock_guard lock(script_->mutex);
  return script_->service;
}

std::unique_ptr<TranslationClient> FakeProvider::create_default() const {
  if (script_->fail_create) throw scripted_failure("fake: cannot create client");
  // With an empty target the default translation of "a" is ":a".
  return std::make_unique<FakeClient>(*script_, "");
}

std::unique_ptr<TranslationClient> FakeProvider::create(const std::string& source,
                                                        const std::string& target,
                                                        std::stop_token) const {
  {
    std::lock_guard lock(script_->mutex);
    // Noted before `fail_create` is looked at, so failed attempts are listed as well;
    // create_default() leaves no entry.
    script_->created.emplace_back(source, target);
  }
  if (script_->fail_create) throw scripted_failure("fake: cannot create client");
  return std::make_unique<FakeClient>(*script_, target);
}

void RecordingReporter::add(std::string event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}
void RecordingReporter::log_cb(const std::string& message) {
  add("log:" + message);
}
void RecordingReporter::prog_cb(long long current, long long total) {
  add("prog:" + std::to_string(current) + "/" + std::to_string(total));
}
void RecordingReporter::done_cb(const std::string& out_file) {
  add("done:" + out_file);
}
void RecordingReporter::error_cb(const std::string& description) {
  add("error:" + description);
}
void RecordingReporter::cancel_cb() {
  add("cancelled");
}
void RecordingReporter::finish_cb() {
  add("finish");
}

// Hands out a copy, so a test can walk it while other threads still add events.
std::vector<std::string> RecordingReporter::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> RecordingReporter::logs() const {
  std::vector<std::string> out;
  for (const auto& e : events())
    if (e.rfind("log:", 0) == 0) out.push_back(e.substr(4));
  return out;
}

}  // namespace kotrel::test
