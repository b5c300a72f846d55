#include "memory/translation_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "engine/text/unicode_text.hpp"
#include "memory/memory_scope.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace kotrel::memory {

namespace fs = std::filesystem;

namespace {

// The format this program writes (PRAGMA user_version); a higher one is a newer program's.
// 1: rows keyed by their hash. 2: rows in insertion order, the hash in an index.
constexpr int SCHEMA_VERSION = 2;

// The rows are found by a 64-bit hash of scope and source, an integer that SQLite looks up
// fastest and that keeps long source texts out of every index; each row holds its scope and
// source as well, so a colliding hash is only a miss. The rows themselves are in the order they
// came (an increasing row id), so a batch's new rows land together on the last pages instead of
// one page each; only the small index on the hash takes scattered writes.
constexpr const char* TRANSLATIONS_SCHEMA = R"SQL(
CREATE TABLE translations(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL,
  scope INTEGER NOT NULL,
  source TEXT NOT NULL,
  translation TEXT NOT NULL,
  created INTEGER NOT NULL,
  used INTEGER NOT NULL);
CREATE UNIQUE INDEX translations_by_key ON translations(key);
CREATE INDEX translations_by_use ON translations(used);
)SQL";

constexpr const char* SCOPES_SCHEMA = R"SQL(
CREATE TABLE scopes(
  id INTEGER PRIMARY KEY,
  service TEXT NOT NULL,
  target TEXT NOT NULL,
  UNIQUE(service, target));
)SQL";

// Below the cap by this share after pruning, so a full store does not prune at every batch.
constexpr double PRUNE_TO = 0.9;
// Entries dropped per transaction while pruning: between two, a stop request is seen.
constexpr std::int64_t PRUNE_SLICE = 1000;

std::int64_t key_of(std::int64_t scope, std::string_view source) {
  // FNV-1a, 64 bits.
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  for (int i = 0; i < 8; ++i)
    mix(static_cast<unsigned char>(static_cast<std::uint64_t>(scope) >> (8 * i)));
  for (char c : source) mix(static_cast<unsigned char>(c));
  return static_cast<std::int64_t>(h);
}

// The file's name with `suffix` added (a companion, a name to set it aside under), built in UTF-8:
// std::filesystem would join a narrow string in the ANSI code page on Windows.
fs::path with_suffix(const fs::path& file, std::string_view suffix) {
  return platform::to_fs_path(platform::to_utf8(file) + std::string(suffix));
}

// "YYYYMMDD-HHMMSS" in UTC.
std::string stamp(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss time{floor<seconds>(t - day)};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return buf;
}

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Resets a statement when a use of it ends, however it ends.
struct Use {
  sqlite3_stmt* s;
  ~Use() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

void bind_text(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string_view column_text(sqlite3_stmt* s, int index) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, index)))
           : std::string_view();
}

}  // namespace

bool is_keepable_translation(std::string_view translation) {
  return is_valid_utf8(translation) && !is_blank_text(translation);
}

fs::path set_file_aside(const fs::path& file, std::string_view label) {
  const std::string suffix =
      "." + std::string(label) + "-" + stamp(std::chrono::system_clock::now());
  fs::path aside = with_suffix(file, suffix);
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
    aside = with_suffix(file, suffix + "-" + std::to_string(n));
  fs::rename(file, aside, ec);
  if (ec)
    throw StoreError(StoreError::Kind::unusable,
                     platform::quoted(file) + " cannot be used and could not be renamed (" +
                         platform::error_text(ec) + "); delete it to start anew");
  // The companions belong to the file set aside; a new file must not pick them up.
  for (const char* companion : {"-wal", "-shm"}) {
    const fs::path from = with_suffix(file, companion);
    if (fs::exists(fs::symlink_status(from, ec)))
      fs::rename(from, with_suffix(aside, companion), ec);
    if (ec) fs::remove(from, ec);
  }
  return aside;
}

namespace {

// A symbolic link at the file's place or at a companion's would make the store write into
// whatever it points to.
bool any_symbolic_link(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"})
    if (fs::is_symlink(fs::symlink_status(with_suffix(file, suffix), ec))) return true;
  return false;
}

// The store holds every subtitle text translated: for its owner's eyes only.
void make_private(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path p = with_suffix(file, suffix);
    const fs::file_status status = fs::symlink_status(p, ec);
    if (fs::is_regular_file(status) &&
        (status.permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
      fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                      ec);
  }
}

}  // namespace

struct TranslationStore::Impl {
  StoreOptions opt;
  std::string service;
  std::string target;
  sqlite3* db = nullptr;
  fs::path aside;
  AsideReason aside_reason = AsideReason::none;
  std::int64_t scope = 0;
  Statement find_stmt, insert_stmt, touch_stmt, delete_stmt, page_count_stmt, free_pages_stmt;
  std::int64_t page_size = 4096;
  bool opening = true;

  Impl(StoreOptions options, std::string_view service_name, std::string_view target_code)
      : opt(std::move(options)), service(service_name), target(target_code) {
    std::error_code ec;
    const fs::path folder = opt.file.parent_path();
    if (!folder.empty()) {
      const bool made = fs::create_directories(folder, ec);
      if (ec)
        throw StoreError(StoreError::Kind::unusable, "cannot create the folder " +
                                                         platform::quoted(folder) + " (" +
                                                         platform::error_text(ec) + ")");
      if (made) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (any_symbolic_link(opt.file)) {
      aside = set_file_aside(opt.file, "link");
      aside_reason = AsideReason::symbolic_link;
    }
    try {
      open();
    } catch (const StoreError& e) {
      close();
      if (e.kind() != StoreError::Kind::damaged) throw;
      aside = set_file_aside(opt.file);
      aside_reason = AsideReason::damaged;
      try {
        open();
      } catch (...) {
        close();
        throw;
      }
    }
  }

  ~Impl() { close(); }

  void close() {
    for (Statement* s :
         {&find_stmt, &insert_stmt, &touch_stmt, &delete_stmt, &page_count_stmt, &free_pages_stmt})
      s->reset();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  [[noreturn]] void fail(int rc) const {
    const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (rc & 0xFF) {
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        throw StoreError(StoreError::Kind::locked,
                         platform::quoted(opt.file) + " is locked by another program");
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        throw StoreError(StoreError::Kind::damaged,
                         platform::quoted(opt.file) + " is damaged (" + detail + ")");
      case SQLITE_ERROR:
        // Our statements are fixed: while opening, missing tables or columns mean that a
        // database of something else stands in the file's place. Later, the file may have been
        // replaced under us: leave it to the next job to look at it.
        if (opening)
          throw StoreError(
              StoreError::Kind::damaged,
              platform::quoted(opt.file) + " is not a translation memory (" + detail + ")");
        [[fallthrough]];
      default:
        throw StoreError(StoreError::Kind::unusable,
                         "cannot use " + platform::quoted(opt.file) + " (" + detail + ")");
    }
  }

  void check(int rc) const {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) fail(rc);
  }

  void exec(const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

  Statement prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    Statement statement(s);
    check(rc);
    return statement;
  }

  std::int64_t single_integer(const char* sql) {
    Statement s = prepare(sql);
    const int rc = sqlite3_step(s.get());
    check(rc);
    return rc == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
  }

  std::int64_t now() const {
    return opt.now ? opt.now() : static_cast<std::int64_t>(std::time(nullptr));
  }

  void open() {
    const int rc =
        sqlite3_open_v2(platform::to_utf8(opt.file).c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                            SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW,
                        nullptr);
    if (rc != SQLITE_OK) fail(rc);
    // Before anything is written: the write-ahead log and its index take the file's permissions.
    make_private(opt.file);
    sqlite3_busy_timeout(db, static_cast<int>(opt.busy_timeout.count()));
    // Whose file this is, before anything changes it: garbage fails the first read, a newer
    // program's store is left as it is, and a database of something else is set aside whole.
    // One statement, so one snapshot: another program may be creating the store meanwhile.
    Statement whose = prepare(
        "SELECT (SELECT user_version FROM pragma_user_version), "
        "(SELECT count(*) FROM sqlite_schema)");
    if (const int step = sqlite3_step(whose.get()); step != SQLITE_ROW) fail(step);
    const std::int64_t version = sqlite3_column_int64(whose.get(), 0);
    const std::int64_t objects = sqlite3_column_int64(whose.get(), 1);
    whose.reset();
    if (version > SCHEMA_VERSION)
      throw StoreError(
          StoreError::Kind::unusable,
          platform::quoted(opt.file) + " was written by a newer version of this program");
    if (version == 0 && objects > 0)
      throw StoreError(StoreError::Kind::damaged,
                       platform::quoted(opt.file) + " is not a translation memory");
    if (version == 0) {
      // Takes effect only while the file holds no table: a new store gives freed pages back to
      // the file system after pruning.
      exec("PRAGMA auto_vacuum=INCREMENTAL");
    }
    // With a table of an older format or no table, the file is taken in hand under the write
    // lock, where another program cannot be doing the same.
    // Readers and one writer at a time, from any number of programs; losing the last
    // transactions to a power cut is fine for a cache, so no sync at every commit.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    // Fewer, larger checkpoints: a page that many batches change (the hash index's) is copied
    // into the file once per checkpoint, and each checkpoint syncs twice. 16 MB of log at most;
    // the log goes when the last connection closes.
    exec("PRAGMA wal_autocheckpoint=4000");
    // A store already made is only read here, so a job's start waits for no other writer.
    if (version < SCHEMA_VERSION)
      write([&] {
        // Another program may have done it since the first look.
        const std::int64_t now_version = single_integer("PRAGMA user_version");
        if (now_version == 0) {
          exec(SCOPES_SCHEMA);
          exec(TRANSLATIONS_SCHEMA);
        } else if (now_version == 1) {
          upgrade_from_1();
        }
        exec(("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str());
      });
    find_stmt = prepare("SELECT id, scope, source, translation FROM translations WHERE key = ?1");
    insert_stmt = prepare(
        "INSERT OR REPLACE INTO translations(key, scope, source, translation, created, used) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?5)");
    touch_stmt = prepare("UPDATE translations SET used = ?2 WHERE key = ?1 AND used < ?2");
    delete_stmt = prepare("DELETE FROM translations WHERE id = ?1");
    page_count_stmt = prepare("PRAGMA page_count");
    free_pages_stmt = prepare("PRAGMA freelist_count");
    page_size = single_integer("PRAGMA page_size");

    Statement get_scope = prepare("SELECT id FROM scopes WHERE service = ?1 AND target = ?2");
    bind_text(get_scope.get(), 1, service);
    bind_text(get_scope.get(), 2, target);
    auto read_scope = [&]() -> std::int64_t {
      Use use{get_scope.get()};
      const int step = sqlite3_step(get_scope.get());
      if (step == SQLITE_ROW) return sqlite3_column_int64(get_scope.get(), 0);
      if (step != SQLITE_DONE) fail(step);
      return 0;
    };
    scope = read_scope();
    if (scope == 0) {
      Statement add_scope = prepare("INSERT OR IGNORE INTO scopes(service, target) VALUES(?1, ?2)");
      bind_text(add_scope.get(), 1, service);
      bind_text(add_scope.get(), 2, target);
      write([&] { check(sqlite3_step(add_scope.get())); });
      bind_text(get_scope.get(), 1, service);
      bind_text(get_scope.get(), 2, target);
      scope = read_scope();
      if (scope == 0) fail(SQLITE_CORRUPT);
    }
    opening = false;
  }

  // The rows of format 1 in the order they were made, minus the scopes whose service names
  // credentials (kept by earlier versions): those go with their translations, and the pages
  // they stood on are overwritten.
  void upgrade_from_1() {
    std::vector<std::int64_t> with_credentials;
    {
      Statement scopes = prepare("SELECT id, service FROM scopes");
      int rc;
      while ((rc = sqlite3_step(scopes.get())) == SQLITE_ROW) {
        const std::string_view named = column_text(scopes.get(), 1);
        const std::optional<std::string> cleaned = without_credentials(named);
        if (!cleaned || *cleaned != named)
          with_credentials.push_back(sqlite3_column_int64(scopes.get(), 0));
      }
      check(rc);
    }
    // For this connection (many builds of SQLite have it on anyway).
    if (!with_credentials.empty()) exec("PRAGMA secure_delete=ON");
    for (const std::int64_t id : with_credentials) {
      const std::string where = std::to_string(id);
      exec(("DELETE FROM translations WHERE scope = " + where).c_str());
      exec(("DELETE FROM scopes WHERE id = " + where).c_str());
    }
    exec("ALTER TABLE translations RENAME TO translations_1");
    exec("DROP INDEX IF EXISTS translations_by_use");
    exec(TRANSLATIONS_SCHEMA);
    exec(
        "INSERT INTO translations(key, scope, source, translation, created, used) "
        "SELECT key, scope, source, translation, created, used FROM translations_1 "
        "ORDER BY created, used");
    exec("DROP TABLE translations_1");
  }

  // The kept translation of `source`, if any. A row that is not keepable (written by something
  // else or damaged) is not given out; its id goes to `bad`.
  std::optional<std::string> find_one(std::string_view source, std::vector<std::int64_t>& bad) {
    sqlite3_stmt* s = find_stmt.get();
    Use use{s};
    sqlite3_bind_int64(s, 1, key_of(scope, source));
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(rc);
    if (sqlite3_column_int64(s, 1) != scope || column_text(s, 2) != source) return std::nullopt;
    // The type first: reading the text converts the value.
    const bool is_text = sqlite3_column_type(s, 3) == SQLITE_TEXT;
    const std::string_view translation = column_text(s, 3);
    if (!is_text || !is_keepable_translation(translation)) {
      bad.push_back(sqlite3_column_int64(s, 0));
      return std::nullopt;
    }
    return std::string(translation);
  }

  void delete_rows(const std::vector<std::int64_t>& ids) {
    write([&] {
      for (const std::int64_t id : ids) {
        Use use{delete_stmt.get()};
        sqlite3_bind_int64(delete_stmt.get(), 1, id);
        check(sqlite3_step(delete_stmt.get()));
      }
    });
  }

  // Runs `body` in one write transaction.
  template <class Body>
  void write(Body&& body) {
    exec("BEGIN IMMEDIATE");
    try {
      body();
      exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  std::int64_t step_integer(sqlite3_stmt* s) {
    Use use{s};
    const int rc = sqlite3_step(s);
    check(rc);
    return rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  }

  std::uint64_t bytes_in_use() {
    const std::int64_t pages =
        step_integer(page_count_stmt.get()) - step_integer(free_pages_stmt.get());
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  }

  // Drops the least recently used entries until the file is under the cap, a slice at a time;
  // stops early on a stop request or when the time budget is spent. Returns how many it dropped.
  std::int64_t enforce_cap() {
    const auto deadline = std::chrono::steady_clock::now() + opt.prune_budget;
    std::int64_t dropped = 0;
    Statement drop;
    for (std::uint64_t used = bytes_in_use(); used > opt.max_bytes; used = bytes_in_use()) {
      const std::int64_t count = single_integer("SELECT count(*) FROM translations");
      if (count == 0) break;
      // Entries are of similar size: drop the share that brings the file under the cap.
      const double keep_share =
          PRUNE_TO * static_cast<double>(opt.max_bytes) / static_cast<double>(used);
      const auto keep = static_cast<std::int64_t>(static_cast<double>(count) * keep_share);
      if (!drop)
        drop = prepare(
            "DELETE FROM translations WHERE id IN "
            "(SELECT id FROM translations ORDER BY used, id LIMIT ?1)");
      for (std::int64_t left = std::max<std::int64_t>(1, count - keep); left > 0;) {
        Use use{drop.get()};
        sqlite3_bind_int64(drop.get(), 1, std::min(left, PRUNE_SLICE));
        write([&] {
          check(sqlite3_step(drop.get()));
          const std::int64_t gone = sqlite3_changes64(db);
          dropped += gone;
          left = gone > 0 ? left - gone : 0;
          exec("PRAGMA incremental_vacuum");
        });
        if (opt.stop.stop_requested() || std::chrono::steady_clock::now() >= deadline)
          return dropped;
      }
    }
    return dropped;
  }
};

TranslationStore::TranslationStore(StoreOptions options, std::string_view service,
                                   std::string_view target)
    : impl_(std::make_unique<Impl>(std::move(options), service, target)) {}

TranslationStore::~TranslationStore() = default;

const fs::path& TranslationStore::set_aside() const {
  return impl_->aside;
}

TranslationStore::AsideReason TranslationStore::aside_reason() const {
  return impl_->aside_reason;
}

std::vector<std::optional<std::string>> TranslationStore::find(
    const std::vector<std::string_view>& sources) {
  std::vector<std::optional<std::string>> found;
  found.reserve(sources.size());
  std::vector<std::int64_t> bad;
  // One read transaction for the lot: one snapshot, one lock.
  impl_->exec("BEGIN");
  try {
    for (std::string_view source : sources) found.push_back(impl_->find_one(source, bad));
    impl_->exec("COMMIT");
  } catch (...) {
    sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  if (!bad.empty()) {
    try {
      impl_->delete_rows(bad);
    } catch (const StoreError& e) {
      // Not given out either way; another job deletes them when the store is free.
      if (e.kind() != StoreError::Kind::locked) throw;
    }
  }
  return found;
}

std::int64_t TranslationStore::save(
    const std::vector<std::pair<std::string_view, std::string_view>>& fresh,
    const std::vector<std::string_view>& reused) {
  if (fresh.empty() && reused.empty()) return 0;
  Impl& d = *impl_;
  const std::int64_t now = d.now();
  bool added = false;
  d.write([&] {
    for (const auto& [source, translation] : fresh) {
      if (!is_keepable_translation(translation)) continue;
      added = true;
      sqlite3_stmt* s = d.insert_stmt.get();
      Use use{s};
      sqlite3_bind_int64(s, 1, key_of(d.scope, source));
      sqlite3_bind_int64(s, 2, d.scope);
      bind_text(s, 3, source);
      bind_text(s, 4, translation);
      sqlite3_bind_int64(s, 5, now);
      d.check(sqlite3_step(s));
    }
    for (std::string_view source : reused) {
      sqlite3_stmt* s = d.touch_stmt.get();
      Use use{s};
      sqlite3_bind_int64(s, 1, key_of(d.scope, source));
      sqlite3_bind_int64(s, 2, now);
      d.check(sqlite3_step(s));
    }
  });
  return added ? d.enforce_cap() : 0;
}

std::int64_t TranslationStore::entry_count() {
  return impl_->single_integer("SELECT count(*) FROM translations");
}

std::uint64_t TranslationStore::bytes_in_use() {
  return impl_->bytes_in_use();
}

}  // namespace kotrel::memory
