// The translation memory's database: earlier translations keyed by service, target language and
// exact source text, in an embedded SQLite file that the window and several command-line runs
// share (WAL mode), with the least recently used entries dropped beyond a size cap.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kotrel::memory {

inline constexpr std::uint64_t DEFAULT_MAX_BYTES = 200ull * 1024 * 1024;

struct StoreOptions {
  std::filesystem::path file;
  // Beyond this many bytes of entries, the least recently used ones are dropped.
  std::uint64_t max_bytes = DEFAULT_MAX_BYTES;
  // How long a statement waits for another program's lock before the store gives up: short, so a
  // locked store costs a job a moment, never a stall.
  std::chrono::milliseconds busy_timeout{250};
  // Seconds since 1970 for the entries' times; the system clock when empty.
  std::function<std::int64_t()> now;
  // Dropping entries beyond the cap stops between slices when this is requested, and after
  // about this long in one save; the next save goes on with it.
  std::stop_token stop;
  std::chrono::milliseconds prune_budget{250};
};

// Whether a translation may be kept and given out again: valid UTF-8 and not only whitespace.
bool is_keepable_translation(std::string_view translation);

// Why the store cannot be used; what() is a sentence for the log.
class StoreError : public std::runtime_error {
 public:
  enum class Kind {
    locked,    // another program holds the file longer than the busy timeout
    damaged,   // the file is not a sound store of this program: move it aside
    unusable,  // cannot be created, opened or written (permissions, full disk, newer format)
  };
  StoreError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// One connection to the store, bound to one service and target. Used on one thread at a time.
class TranslationStore {
 public:
  // Why a file found at the store's place was moved aside while opening.
  enum class AsideReason { none, damaged, symbolic_link };

  // Opens the file, creating it (readable by its owner only) and its folder (the same) when
  // missing. A damaged file, or a symbolic link at its place (never followed), is moved aside and
  // a new one is started (set_aside() then says where it went). Throws StoreError.
  TranslationStore(StoreOptions options, std::string_view service, std::string_view target);
  ~TranslationStore();
  TranslationStore(const TranslationStore&) = delete;
  TranslationStore& operator=(const TranslationStore&) = delete;

  // Where a damaged file was moved while opening; empty when none was.
  const std::filesystem::path& set_aside() const;
  AsideReason aside_reason() const;

  // The kept translation of each source, in order; nullopt where there is none. An entry whose
  // translation is not keepable is not given out, and is deleted. Throws StoreError.
  std::vector<std::optional<std::string>> find(const std::vector<std::string_view>& sources);

  // Keeps new (source, translation) pairs (not those whose translation is not keepable) and marks
  // the `reused` sources as used now, in one transaction; then drops the least recently used
  // entries if the cap is passed. Returns how many it dropped. Throws StoreError.
  std::int64_t save(const std::vector<std::pair<std::string_view, std::string_view>>& fresh,
                    const std::vector<std::string_view>& reused);

  // For tests and benchmarks: how many entries there are, of every service and target, and the
  // bytes of the file that hold data.
  std::int64_t entry_count();
  std::uint64_t bytes_in_use();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Moves a store file (and its -wal and -shm companions) aside, to
// "<file>.<label>-<YYYYMMDD-HHMMSS>"; a symbolic link is moved itself, never what it points to.
// Returns the new path. Throws StoreError when it cannot.
std::filesystem::path set_file_aside(const std::filesystem::path& file,
                                     std::string_view label = "damaged");

}  // namespace kotrel::memory
