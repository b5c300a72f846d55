#include "memory/translation_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace kotrel::memory {

namespace fs = std::filesystem;

namespace {

// The format this program writes (PRAGMA user_version); a higher one is a newer program's.
constexpr int SCHEMA_VERSION = 1;

// The rows are found by a 64-bit hash of scope and source, an integer key that SQLite looks up
// fastest and that keeps long source texts out of every index; each row holds its scope and
// source as well, so a colliding hash is only a miss.
constexpr const char* SCHEMA = R"SQL(
CREATE TABLE IF NOT EXISTS scopes(
  id INTEGER PRIMARY KEY,
  service TEXT NOT NULL,
  target TEXT NOT NULL,
  UNIQUE(service, target));
CREATE TABLE IF NOT EXISTS translations(
  key INTEGER PRIMARY KEY,
  scope INTEGER NOT NULL,
  source TEXT NOT NULL,
  translation TEXT NOT NULL,
  created INTEGER NOT NULL,
  used INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS translations_by_use ON translations(used);
)SQL";

// Below the cap by this share after pruning, so a full store does not prune at every batch.
constexpr double PRUNE_TO = 0.9;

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

std::string quoted(const fs::path& p) {
  return "'" + platform::to_utf8(p) + "'";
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

fs::path set_damaged_file_aside(const fs::path& file) {
  const std::string base =
      platform::to_utf8(file) + ".damaged-" + stamp(std::chrono::system_clock::now());
  fs::path aside = platform::to_fs_path(base);
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec); ++n)
    aside = platform::to_fs_path(base + "-" + std::to_string(n));
  fs::rename(file, aside, ec);
  if (ec)
    throw StoreError(StoreError::Kind::unusable,
                     quoted(file) + " is damaged and could not be renamed (" +
                         platform::error_text(ec) + "); delete it to start anew");
  // The companions belong to the damaged file; a new file must not pick them up.
  for (const char* companion : {"-wal", "-shm"}) {
    const fs::path from = platform::to_fs_path(platform::to_utf8(file) + companion);
    if (fs::exists(from, ec))
      fs::rename(from, platform::to_fs_path(platform::to_utf8(aside) + companion), ec);
    if (ec) fs::remove(from, ec);
  }
  return aside;
}

struct TranslationStore::Impl {
  StoreOptions opt;
  std::string service;
  std::string target;
  sqlite3* db = nullptr;
  fs::path aside;
  std::int64_t scope = 0;
  Statement find_stmt, insert_stmt, touch_stmt, page_count_stmt, free_pages_stmt;
  std::int64_t page_size = 4096;
  bool opening = true;

  Impl(StoreOptions options, std::string_view service_name, std::string_view target_code)
      : opt(std::move(options)), service(service_name), target(target_code) {
    std::error_code ec;
    const fs::path folder = opt.file.parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec)
      throw StoreError(StoreError::Kind::unusable, "cannot create the folder " + quoted(folder) +
                                                       " (" + platform::error_text(ec) + ")");
    try {
      open();
    } catch (const StoreError& e) {
      close();
      if (e.kind() != StoreError::Kind::damaged) throw;
      aside = set_damaged_file_aside(opt.file);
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
    for (Statement* s : {&find_stmt, &insert_stmt, &touch_stmt, &page_count_stmt, &free_pages_stmt})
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
                         quoted(opt.file) + " is locked by another program");
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        throw StoreError(StoreError::Kind::damaged,
                         quoted(opt.file) + " is damaged (" + detail + ")");
      case SQLITE_ERROR:
        // Our statements are fixed: while opening, missing tables or columns mean that a
        // database of something else stands in the file's place. Later, the file may have been
        // replaced under us: leave it to the next job to look at it.
        if (opening)
          throw StoreError(StoreError::Kind::damaged,
                           quoted(opt.file) + " is not a translation memory (" + detail + ")");
        [[fallthrough]];
      default:
        throw StoreError(StoreError::Kind::unusable,
                         "cannot use " + quoted(opt.file) + " (" + detail + ")");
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
    const int rc = sqlite3_open_v2(
        platform::to_utf8(opt.file).c_str(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    if (rc != SQLITE_OK) fail(rc);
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
      throw StoreError(StoreError::Kind::unusable,
                       quoted(opt.file) + " was written by a newer version of this program");
    if (version == 0 && objects > 0)
      throw StoreError(StoreError::Kind::damaged,
                       quoted(opt.file) + " is not a translation memory");
    if (version == 0) {
      // Takes effect only while the file holds no table: a new store gives freed pages back to
      // the file system after pruning.
      exec("PRAGMA auto_vacuum=INCREMENTAL");
    }
    // Readers and one writer at a time, from any number of programs; losing the last
    // transactions to a power cut is fine for a cache, so no sync at every commit.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    // A store already made is only read here, so a job's start waits for no other writer.
    if (version == 0)
      write([&] {
        exec(SCHEMA);
        exec(("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str());
      });
    find_stmt = prepare("SELECT scope, source, translation FROM translations WHERE key = ?1");
    insert_stmt = prepare(
        "INSERT OR REPLACE INTO translations(key, scope, source, translation, created, used) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?5)");
    touch_stmt = prepare("UPDATE translations SET used = ?2 WHERE key = ?1 AND used < ?2");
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

  std::optional<std::string> find_one(std::string_view source) {
    sqlite3_stmt* s = find_stmt.get();
    Use use{s};
    sqlite3_bind_int64(s, 1, key_of(scope, source));
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(rc);
    if (sqlite3_column_int64(s, 0) != scope || column_text(s, 1) != source) return std::nullopt;
    return std::string(column_text(s, 2));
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

  void enforce_cap() {
    for (std::uint64_t used = bytes_in_use(); used > opt.max_bytes; used = bytes_in_use()) {
      const std::int64_t count = single_integer("SELECT count(*) FROM translations");
      if (count == 0) return;
      // Entries are of similar size: drop the share that brings the file under the cap.
      const double keep_share =
          PRUNE_TO * static_cast<double>(opt.max_bytes) / static_cast<double>(used);
      const auto keep = static_cast<std::int64_t>(static_cast<double>(count) * keep_share);
      Statement drop = prepare(
          "DELETE FROM translations WHERE key IN "
          "(SELECT key FROM translations ORDER BY used LIMIT ?1)");
      sqlite3_bind_int64(drop.get(), 1, std::max<std::int64_t>(1, count - keep));
      write([&] { check(sqlite3_step(drop.get())); });
      exec("PRAGMA incremental_vacuum");
    }
  }
};

TranslationStore::TranslationStore(StoreOptions options, std::string_view service,
                                   std::string_view target)
    : impl_(std::make_unique<Impl>(std::move(options), service, target)) {}

TranslationStore::~TranslationStore() = default;

const fs::path& TranslationStore::set_aside() const {
  return impl_->aside;
}

std::vector<std::optional<std::string>> TranslationStore::find(
    const std::vector<std::string_view>& sources) {
  std::vector<std::optional<std::string>> found;
  found.reserve(sources.size());
  // One read transaction for the lot: one snapshot, one lock.
  impl_->exec("BEGIN");
  try {
    for (std::string_view source : sources) found.push_back(impl_->find_one(source));
    impl_->exec("COMMIT");
  } catch (...) {
    sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return found;
}

void TranslationStore::save(const std::vector<std::pair<std::string_view, std::string_view>>& fresh,
                            const std::vector<std::string_view>& reused) {
  if (fresh.empty() && reused.empty()) return;
  Impl& d = *impl_;
  const std::int64_t now = d.now();
  d.write([&] {
    for (const auto& [source, translation] : fresh) {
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
  if (!fresh.empty()) d.enforce_cap();
}

std::int64_t TranslationStore::entry_count() {
  return impl_->single_integer("SELECT count(*) FROM translations");
}

std::uint64_t TranslationStore::bytes_in_use() {
  return impl_->bytes_in_use();
}

}  // namespace kotrel::memory
