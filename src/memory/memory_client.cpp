/*
 * Puts a store of earlier translations in front of another translation client.
 * MemoryProvider::create opens the store and wraps the service's client; each translation call
 * then looks its texts up, asks the inner client for the misses, and saves the new answers along
 * with the keys that were reused. A StoreError never fails the call: the client drops its store,
 * queues a notice for take_notices and goes on with the service alone.
 */
#include "memory/memory_client.hpp"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text/unicode_text.hpp"
#include "memory/memory_scope.hpp"
#include "platform/paths.hpp"

namespace kotrel::memory {

namespace fs = std::filesystem;

namespace {

// The reason must come without a final full stop, as one is added here.
std::string not_used_line(const std::string& reason) {
  return "Translation memory not used in this job: " + reason + ".";
}

std::string set_aside_line(const fs::path& file, const TranslationStore& store) {
  const std::string why = store.aside_reason() == TranslationStore::AsideReason::symbolic_link
                              ? " is a symbolic link, which the memory does not follow"
                              : " was damaged";
  return "Translation memory: " + platform::quoted(file) + why + "; it was renamed to " +
         platform::quoted(store.set_aside()) + " and a new one was started.";
}

// The cap in the unit a user thinks of it.
std::string size_text(std::uint64_t bytes) {
  // Division rounds down: 1.5 MiB reads "1 MB", and 512 KiB reads "512 kB".
  constexpr std::uint64_t MIB = 1024 * 1024;
  return bytes >= MIB ? std::to_string(bytes / MIB) + " MB" : std::to_string(bytes / 1024) + " kB";
}

std::string pruning_line(std::uint64_t max_bytes) {
  return "Translation memory: it has grown beyond its limit of " + size_text(max_bytes) +
         "; the translations used least recently are being dropped.";
}

// Without a store, whether it failed to open or failed later, this only passes calls on and
// delivers its notices. Nothing is locked, so calls on one client must not overlap.
class MemoryClient final : public TranslationClient {
 public:
  MemoryClient(std::unique_ptr<TranslationClient> inner, std::unique_ptr<TranslationStore> store,
               fs::path file, std::uint64_t max_bytes, std::vector<std::string> notices)
      : inner_(std::move(inner)),
        store_(std::move(store)),
        file_(std::move(file)),
        max_bytes_(max_bytes),
        notices_(std::move(notices)) {}

  LanguageList list_languages() override { return inner_->list_languages(); }

  bool last_call_reached_service() const override { return reached_service_; }
  // The service's own figure: the job's pacing must see the rate limits behind the memory.
  std::size_t rate_limited_answers() const override { return inner_->rate_limited_answers(); }

  std::vector<std::string> take_notices() override {
    // Taking the lines empties the list, so each is handed out once; those of the memory come
    // before the inner client's.
    std::vector<std::string> lines = std::exchange(notices_, {});
    for (auto& line : inner_->take_notices()) lines.push_back(std::move(line));
    return lines;
  }

  // Splits the texts into remembered and missing ones and puts the answers back by position. For
  // {"A", "", "B"} with "A" remembered, keys is {A, B}, key_index {0, 2} and ask {1, 2}; the
  // service gets {"", "B"} and its answers go to results 1 and 2. Equal texts are not merged,
  // since each has its own place.
  std::vector<std::string> translate_list(const std::vector<std::string>& texts) override {
    if (!store_) return pass_list(texts);
    std::vector<std::string_view> keys;
    std::vector<std::size_t> key_index;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (is_ascii_blank(texts[i])) continue;
      keys.push_back(texts[i]);
      key_index.push_back(i);
    }
    std::vector<std::optional<std::string>> found;
    // If the lookup throws, found stays empty and every text counts as missing.
    if (!keys.empty()) guarded([&] { found = store_->find(keys); });

    std::vector<std::string> results(texts.size());
    std::vector<bool> answered(texts.size(), false);
    std::vector<std::string_view> reused;
    for (std::size_t k = 0; k < found.size(); ++k) {
      if (!found[k]) continue;
      results[key_index[k]] = std::move(*found[k]);
      answered[key_index[k]] = true;
      reused.push_back(keys[k]);
    }
    std::vector<std::size_t> ask;
    bool anything_to_translate = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (answered[i]) continue;
      ask.push_back(i);
      anything_to_translate = anything_to_translate || !is_ascii_blank(texts[i]);
    }

    // Only blank texts, or none, are left, so the service is not called and they are returned as
    // they are. The hits are still reported to the store.
    if (!anything_to_translate) {
      for (std::size_t i : ask) results[i] = texts[i];
      reached_service_ = false;
      remember({}, reused);
      return results;
    }

    std::vector<std::string> rest;
    rest.reserve(ask.size());
    for (std::size_t i : ask) rest.push_back(texts[i]);
    std::vector<std::string> answers = pass_list(rest);
    if (answers.size() != rest.size()) {
      // A short or long answer cannot be placed. With the remembered ones added, the count the
      // caller sees is still wrong, so it treats the call as failed, as without the memory.
      for (std::size_t i = 0; i < texts.size(); ++i)
        if (answered[i]) answers.push_back(std::move(results[i]));
      return answers;
    }
    // These are views into texts and results. results has its full size already and must not be
    // resized or moved from before remember returns.
    std::vector<std::pair<std::string_view, std::string_view>> fresh;
    for (std::size_t j = 0; j < ask.size(); ++j) {
      const std::size_t i = ask[j];
      results[i] = std::move(answers[j]);
      // The store keeps only what is a translation (not empty, not blank).
      if (!is_ascii_blank(texts[i])) fresh.emplace_back(texts[i], results[i]);
    }
    remember(fresh, reused);
    return results;
  }

  std::string translate_text(const std::string& text) override {
    if (store_ && !is_ascii_blank(text)) {
      std::vector<std::optional<std::string>> found;
      // found owns its strings, so the answer outlives the store should remember drop it below.
      guarded([&] { found = store_->find({text}); });
      if (!found.empty() && found.front()) {
        reached_service_ = false;
        remember({}, {text});
        return std::move(*found.front());
      }
    }
    reached_service_ = true;
    std::string translation = inner_->translate_text(text);
    // Asked after the call, because the inner client may itself have answered without the service.
    reached_service_ = inner_->last_call_reached_service();
    if (!is_ascii_blank(text)) remember({{text, translation}}, {});
    return translation;
  }

 private:
  std::vector<std::string> pass_list(const std::vector<std::string>& texts) {
    reached_service_ = true;  // should the call throw
    std::vector<std::string> answers = inner_->translate_list(texts);
    reached_service_ = inner_->last_call_reached_service();
    return answers;
  }

  // May be called when the store is gone; guarded then does nothing. With nothing fresh or reused
  // the store is left alone.
  void remember(const std::vector<std::pair<std::string_view, std::string_view>>& fresh,
                const std::vector<std::string_view>& reused) {
    if (fresh.empty() && reused.empty()) return;
    guarded([&] {
      // Said once a job: pruning a store far beyond its cap goes on over several batches.
      if (store_->save(fresh, reused) > 0 && !told_pruning_) {
        notices_.push_back(pruning_line(max_bytes_));
        told_pruning_ = true;
      }
    });
  }

  // Runs a store operation; when the store fails, the rest of the job goes without it.
  template <class Operation>
  void guarded(Operation&& operation) {
    // A null store skips the operation, so callers must cope with it not having run. Only
    // StoreError is absorbed; any other exception reaches the caller.
    if (!store_) return;
    try {
      operation();
    } catch (const StoreError& e) {
      give_up(e);
    }
  }

  // Ends the use of the store for this client: with store_ null, later calls neither look up nor
  // save. Only a damaged file is renamed; after other errors it stays where it is.
  void give_up(const StoreError& e) {
    std::string reason = e.what();
    store_.reset();  // the connection closes before the file moves
    if (e.kind() == StoreError::Kind::damaged) {
      try {
        reason += "; it was renamed to " + platform::quoted(set_file_aside(file_)) +
                  " and the next job starts a new one";
      } catch (const StoreError& not_moved) {
        // The rename failed, so its message replaces the first reason and no new name is promised.
        reason = not_moved.what();
      }
    }
    notices_.push_back(not_used_line(reason));
  }

  std::unique_ptr<TranslationClient> inner_;
  std::unique_ptr<TranslationStore> store_;  // null once the store failed
  fs::path file_;
  std::uint64_t max_bytes_;
  std::vector<std::string> notices_;
  // True before the first call, like the base class's default.
  bool reached_service_ = true;
  bool told_pruning_ = false;
};

}  // namespace

MemoryProvider::MemoryProvider(std::shared_ptr<const TranslationClientProvider> inner,
                               StoreOptions options)
    : inner_(std::move(inner)), options_(std::move(options)) {}

std::unique_ptr<TranslationClient> MemoryProvider::create(const std::string& source,
                                                          const std::string& target,
                                                          std::stop_token stop) const {
  // The token is copied here because the store's options take it over below.
  std::unique_ptr<TranslationClient> client = inner_->create(source, target, stop);
  const std::optional<MemoryScope> scope = memory_scope(inner_->service_identity(), source, target);
  // Without a scope nothing may be kept, so the service's client is returned unwrapped.
  if (!client || !scope) return client;

  std::vector<std::string> notices;
  std::unique_ptr<TranslationStore> store;
  // A copy, as options_ serves every later client and must not keep this job's stop token.
  StoreOptions options = options_;
  options.stop = std::move(stop);
  try {
    store = std::make_unique<TranslationStore>(options, scope->service, scope->target);
    if (!store->set_aside().empty()) notices.push_back(set_aside_line(options.file, *store));
  } catch (const StoreError& e) {
    notices.push_back(not_used_line(e.what()));
  }
  return std::make_unique<MemoryClient>(std::move(client), std::move(store), options.file,
                                        options.max_bytes, std::move(notices));
}

std::shared_ptr<const TranslationClientProvider> with_translation_memory(
    std::shared_ptr<const TranslationClientProvider> inner, const MemoryLocation& location) {
  if (!location.enabled) return inner;
  // Everything but the file keeps the defaults of StoreOptions.
  StoreOptions options;
  options.file = location.file;
  return std::make_shared<MemoryProvider>(std::move(inner), std::move(options));
}

}  // namespace kotrel::memory
