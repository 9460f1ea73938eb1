#include "platform/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/user_folder.h"

namespace boingy {

namespace {

namespace fs = std::filesystem;

using Values = std::map<std::string, std::int32_t, std::less<>>;

// The only shape a store file may have. STRICT keeps anything but integers out of `value`.
constexpr const char* create_table_sql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
    "value INTEGER NOT NULL CHECK(value BETWEEN -2147483648 AND 2147483647)) STRICT";

constexpr const char* upsert_sql =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// Long enough to ride out another connection's checkpoint, short enough not to freeze a frame.
constexpr int busy_timeout_ms = 200;

// An SQLite call failed; `code` is SQLite's extended result code.
class SqlError : public std::runtime_error {
 public:
  SqlError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The file opened, but what it holds is not a preference store.
class NotAStore : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Db = SqliteDb;
using Stmt = SqliteStatement;

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view doing) {
  const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw SqlError(rc, std::string(doing) + ": " + message);
}

// Errors that say what the file holds, as opposed to whether it could be reached (busy, I/O,
// permissions, memory): only these may get a file set aside.
bool is_content_error(int code) {
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // such as a schema naming an unknown collation or module
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE: return true;
    default: return false;
  }
}

bool is_access_error(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH;
}

// SQLite is built to accept "file:" URIs; an absolute path can never be mistaken for one.
std::string sqlite_name(const fs::path& path) {
  return fs::absolute(path).string();
}

fs::path with_suffix(const fs::path& path, std::string_view suffix) {
  fs::path out = path;
  out += suffix;
  return out;
}

// The store as an immutable URI: the one way to read a WAL-mode file whose folder forbids the
// -shm file, sound only while no -wal file holds changes beside it.
std::string immutable_uri(const fs::path& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char ch : sqlite_name(path)) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) != 0 || std::strchr("/-._~", ch) != nullptr) {
      uri += ch;
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 0xf];
    }
  }
  return uri + "?immutable=1";
}

Db open_db(const std::string& name, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_EXRESCODE, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) fail(db.get(), rc, "cannot open");
  sqlite3_busy_timeout(db.get(), busy_timeout_ms);
  // A file found on disk is data, not code: no schema-defined functions, no writable schema.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  return db;
}

Stmt prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Stmt stmt(raw);
  if (rc != SQLITE_OK) fail(db, rc, sql);
  return stmt;
}

void exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(db, rc, sql);
}

// Steps once; true when a row is ready.
bool step(sqlite3* db, sqlite3_stmt* stmt, const char* doing) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db, rc, doing);
}

std::string column_text(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Text taken from a file goes into a one-line message: keep it short and printable.
std::string printable(std::string_view text) {
  std::string out;
  for (char ch : text.substr(0, 120)) out += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? ' ' : ch;
  if (text.size() > 120) out += "...";
  return out;
}

void check_integrity(sqlite3* db) {
  Stmt stmt = prepare(db, "PRAGMA integrity_check");
  if (!step(db, stmt.get(), "PRAGMA integrity_check")) throw NotAStore("the integrity check gave no answer");
  const std::string first = column_text(stmt.get(), 0);
  if (first != "ok") throw NotAStore("the integrity check failed: " + printable(first));
}

void check_shape(sqlite3* db) {
  bool has_table = false;
  bool made_by_us = false;
  Stmt objects = prepare(db, "SELECT type, name, sql FROM sqlite_schema");
  while (step(db, objects.get(), "reading the schema")) {
    const std::string type = column_text(objects.get(), 0);
    const std::string name = column_text(objects.get(), 1);
    if (type == "table" && name == "prefs") {
      made_by_us =
          !has_table && sqlite3_column_type(objects.get(), 2) == SQLITE_TEXT && column_text(objects.get(), 2) == create_table_sql;
      has_table = true;
    } else if (!(type == "index" && name.starts_with("sqlite_autoindex_prefs_"))) {
      throw NotAStore("it holds " + type + " " + printable(name) + ", which a preference store never has");
    }
  }
  if (!has_table) throw NotAStore("it has no prefs table");
  // SQLite keeps a table's CREATE statement as it was written and builds the table from it: a
  // table made by the statement this store makes has the shape checked below, so the checks (two
  // table-valued pragmas, costly to prepare) are left for tables made otherwise.
  if (made_by_us) return;

  Stmt table = prepare(db, "SELECT type, ncol, strict FROM pragma_table_list WHERE schema = 'main' AND name = 'prefs'");
  if (!step(db, table.get(), "reading the prefs table") || column_text(table.get(), 0) != "table" ||
      sqlite3_column_int(table.get(), 1) != 2 || sqlite3_column_int(table.get(), 2) != 1) {
    throw NotAStore("the prefs table is not a strict table of two columns");
  }

  struct Column {
    const char* name;
    const char* type;
    int primary_key;
  };
  static constexpr Column expected[] = {{"key", "TEXT", 1}, {"value", "INTEGER", 0}};
  Stmt columns = prepare(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid");
  for (const Column& want : expected) {
    if (!step(db, columns.get(), "reading the prefs columns") || column_text(columns.get(), 0) != want.name ||
        column_text(columns.get(), 1) != want.type || sqlite3_column_int(columns.get(), 2) != 1 ||
        sqlite3_column_int(columns.get(), 3) != want.primary_key) {
      throw NotAStore(std::string("the prefs table's column \"") + want.name + "\" is not " + want.type + " NOT NULL" +
                      (want.primary_key != 0 ? " PRIMARY KEY" : ""));
    }
  }
}

Values read_values(sqlite3* db) {
  Values values;
  Stmt rows = prepare(db, "SELECT key, value FROM prefs");
  while (step(db, rows.get(), "reading the prefs table")) {
    if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) throw NotAStore("a key is not text");
    std::string key = column_text(rows.get(), 0);
    if (sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER) {
      throw NotAStore("the value of \"" + printable(key) + "\" is not an integer");
    }
    const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
    if (value < INT32_MIN || value > INT32_MAX) {
      throw NotAStore("the value of \"" + printable(key) + "\" does not fit in 32 bits");
    }
    values.emplace(std::move(key), static_cast<std::int32_t>(value));
  }
  return values;
}

struct Opened {
  Db db;
  Values values;
  bool read_only = false;
};

// Opens an existing file and checks every rule a store obeys. Throws NotAStore when the file holds
// something else and SqlError when it could not be read at all.
Opened inspect_with(const std::string& name, int flags) {
  Opened opened;
  try {
    opened.db = open_db(name, flags);
    // A file that turns out broken must reach its new name as it was found, WAL and all.
    sqlite3_db_config(opened.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    check_integrity(opened.db.get());
    check_shape(opened.db.get());
    opened.values = read_values(opened.db.get());
  } catch (const SqlError& e) {
    if (is_content_error(e.code())) throw NotAStore(e.what());
    throw;
  }
  opened.read_only = sqlite3_db_readonly(opened.db.get(), "main") == 1;
  return opened;
}

// A file we may not write is still read when it can be: the player sees their progress, and is
// told it will not be saved. Commits then fail and report, like any other failed save. Without
// `writable` the file is only ever read.
Opened inspect(const fs::path& path, bool writable) {
  if (writable) {
    try {
      return inspect_with(sqlite_name(path), SQLITE_OPEN_READWRITE);
    } catch (const SqlError& e) {
      if (!is_access_error(e.code())) throw;
    }
  }
  try {
    return inspect_with(sqlite_name(path), SQLITE_OPEN_READONLY);
  } catch (const SqlError& e) {
    std::error_code ec;
    if (!is_access_error(e.code()) || fs::exists(with_suffix(path, "-wal"), ec)) throw;
  }
  return inspect_with(immutable_uri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

constexpr std::string_view companions[] = {"-wal", "-shm", "-journal"};

std::vector<fs::path> existing_companions(const fs::path& path) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (std::string_view suffix : companions) {
    if (fs::exists(with_suffix(path, suffix), ec)) found.push_back(with_suffix(path, suffix));
  }
  return found;
}

// Reading a WAL-mode file makes its -wal and -shm; those are ours to drop, the others are evidence.
void remove_companions_made_since(const fs::path& path, const std::vector<fs::path>& found_before) {
  for (const fs::path& now : existing_companions(path)) {
    if (std::find(found_before.begin(), found_before.end(), now) == found_before.end()) {
      std::error_code ec;
      fs::remove(now, ec);
    }
  }
}

bool any_companion_exists(const fs::path& path) {
  return !existing_companions(path).empty();
}

std::string errno_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

void sync_path(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) throw StoreError(path.string() + ": cannot open to sync: " + errno_text(errno));
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!synced) throw StoreError(path.string() + ": cannot sync: " + errno_text(error));
}

void sync_file(const fs::path& path) {
  sync_path(path, O_RDONLY);
}
void sync_folder_of(const fs::path& path) {
  const fs::path folder = fs::absolute(path).parent_path();
  sync_path(folder, O_RDONLY | O_DIRECTORY);
}

void rename_file(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    throw StoreError("cannot rename " + from.string() + " to " + to.string() + ": " + errno_text(errno));
  }
}

void remove_if_present(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) throw StoreError("cannot remove " + path.string() + ": " + ec.message());
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames `path` and whichever of its journal files exist to an unused "<path>.broken-<time>"
// name beside it, so that nothing found there is ever overwritten; returns the new name.
fs::path move_aside(const fs::path& path) {
  const std::string base = path.string() + ".broken-" + timestamp();
  fs::path target;
  for (int n = 1;; ++n) {
    target = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    std::error_code ec;
    if (!fs::exists(target, ec) && !any_companion_exists(target)) break;
  }
  std::error_code ec;
  // The main file first: should this be cut short, its journal stays beside whatever file is next
  // found at `path` and is itself set aside then.
  if (fs::exists(path, ec)) rename_file(path, target);
  for (std::string_view suffix : companions) {
    const fs::path from = with_suffix(path, suffix);
    if (fs::exists(from, ec)) rename_file(from, with_suffix(target, suffix));
  }
  sync_folder_of(path);
  return target;
}

// Puts a complete file at `path` in one rename, so `path` never holds half of one.
void put_in_place(const fs::path& temporary, const fs::path& path) {
  sync_file(temporary);
  rename_file(temporary, path);
  sync_folder_of(path);
}

// What stands at `path` when it is not a regular file, as words for a message; nothing when it is
// one or nothing is there. lstat only: opening a FIFO would wait for a writer, and a device or
// socket is never ours to open, rename or replace.
std::optional<std::string> not_a_file(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISFIFO(info.st_mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (S_ISCHR(info.st_mode)) return "a character device";
  if (S_ISBLK(info.st_mode)) return "a block device";
  if (S_ISLNK(info.st_mode)) return "a symbolic link";
  return "not a regular file";
}

// The files beside the store that it makes and reads itself: each must be a regular file or absent.
constexpr std::string_view beside_store[] = {"-wal", "-shm", "-journal", ".bak", ".lock"};

// The file a store path names. A symbolic link is followed, through every link of a chain, to the
// file it leads to; that file is the store, and its lock, backup and set-aside files lie beside it,
// so the link itself is never replaced. A link leading into a folder that does not exist is
// refused: the game creates the folders of a path it is given, never those a link points into.
fs::path store_file_of(const fs::path& given) {
  fs::path path = given;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    // The kernel's own limit: a longer chain is surely a loop.
    if (links == 40) throw StoreError(given.string() + ": too many levels of symbolic links (a loop?)");
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) throw StoreError(given.string() + ": cannot read the symbolic link " + path.string() + ": " + ec.message());
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  if (path != given && !fs::is_directory(fs::absolute(path).parent_path())) {
    throw StoreError(given.string() + " is a symbolic link to " + path.string() +
                     ", whose folder does not exist; nothing was changed");
  }
  return path;
}

// Refuses a store whose file, or a file beside it, is something else than a regular file.
void check_file_kinds(const fs::path& given, const fs::path& path) {
  const std::string named = path == given ? path.string() : given.string() + " (a symbolic link to " + path.string() + ")";
  if (auto kind = not_a_file(path)) {
    throw StoreError(named + " is " + *kind + ", not a file: a progress store is a regular file; nothing was changed");
  }
  for (std::string_view suffix : beside_store) {
    const fs::path file = with_suffix(path, suffix);
    if (auto kind = not_a_file(file)) {
      throw StoreError(named + ": its file " + file.string() + " is " + *kind +
                       ", not a file: move it away; nothing was changed");
    }
  }
}

// A file written under a temporary name beside its real one, "<name>.new". Only the store's lock
// holder makes one, so the name is never shared; whatever an earlier, killed launch left under it
// is removed first, and the file and its journals are removed again unless it was installed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const fs::path& real) : real_(real), path_(with_suffix(real, ".new")) { remove_all_of(); }
  ~TemporaryFile() {
    if (installed_) return;
    try {
      remove_all_of();
    } catch (const StoreError&) {
      // Nothing more can be done; the next launch tries again.
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const fs::path& path() const { return path_; }
  void install() {
    put_in_place(path_, real_);
    installed_ = true;
  }

 private:
  void remove_all_of() {
    remove_if_present(path_);
    for (std::string_view suffix : companions) remove_if_present(with_suffix(path_, suffix));
  }

  fs::path real_;
  fs::path path_;
  bool installed_ = false;
};

void create_fresh(const fs::path& path) {
  TemporaryFile temporary(path);
  {
    Db db = open_db(sqlite_name(temporary.path()), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    exec(db.get(), create_table_sql);
  }
  temporary.install();
}

void restore(const fs::path& backup, const fs::path& path) {
  TemporaryFile temporary(path);
  std::error_code ec;
  fs::copy_file(backup, temporary.path(), fs::copy_options::overwrite_existing, ec);
  if (ec) throw StoreError("cannot copy " + backup.string() + " to " + temporary.path().string() + ": " + ec.message());
  temporary.install();
}

// Readies a good store's connection for its commits: the journal (of a store that can be written),
// full syncs, and what the journal needs.
void set_up_for_commits(sqlite3* db, const fs::path& path, StoreJournal journal, bool read_only) {
  if (!read_only) {
    const std::string mode_name = journal == StoreJournal::Wal ? "wal" : journal == StoreJournal::Rollback ? "delete" : "memory";
    const std::string pragma = "PRAGMA journal_mode=" + mode_name;
    Stmt mode = prepare(db, pragma.c_str());
    if (!step(db, mode.get(), pragma.c_str()) || column_text(mode.get(), 0) != mode_name) {
      throw StoreError(path.string() + ": cannot switch the store to journal mode " + mode_name);
    }
  }
  exec(db, "PRAGMA synchronous=FULL");
  // Taken at the next read and held to the close: each transaction then skips the checks for
  // changes made by another (the lock, the file's header, a journal left behind).
  if (journal == StoreJournal::Memory) exec(db, "PRAGMA locking_mode=EXCLUSIVE");
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

// Writes a checked copy of the open store to `backup` through a temporary name. The copy is left
// in rollback-journal mode so that it can be read, and copied, as one self-contained file: a copy
// of a store in WAL mode is switched back; one of a store in that mode already is so as it is.
void copy_to_backup(sqlite3* db, const fs::path& backup, bool rollback_mode) {
  TemporaryFile temporary(backup);
  {
    Db copy = open_db(sqlite_name(temporary.path()), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* job = sqlite3_backup_init(copy.get(), "main", db, "main");
    if (job == nullptr) fail(copy.get(), sqlite3_errcode(copy.get()), "cannot start the backup");
    const int stepped = sqlite3_backup_step(job, -1);
    const int finished = sqlite3_backup_finish(job);
    if (stepped != SQLITE_DONE) fail(copy.get(), stepped, "cannot copy the store");
    if (finished != SQLITE_OK) fail(copy.get(), finished, "cannot finish the backup");
    if (!rollback_mode) exec(copy.get(), "PRAGMA journal_mode=DELETE");
  }
  inspect_with(sqlite_name(temporary.path()), SQLITE_OPEN_READONLY);
  temporary.install();
}

}  // namespace

void SqliteCloser::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}
void SqliteFinalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

// What is found at the path decides what happens, and nothing found there is ever destroyed:
//  - a sound store: used as it is;
//  - no file: a fresh store, unless a backup exists (the file went missing): then the backup;
//  - anything else, an empty file included: set aside, then the backup or else a fresh store;
//  - a sound store we may not write: read, and every commit fails and is reported;
//  - something that is not a regular file (a folder, a FIFO, a device), there or beside it: refused.
// All of it happens under the store's lock, taken first: one process owns the store, its backup and
// its set-aside files from before the first read until it closes the store.
std::unique_ptr<PrefStore> PrefStore::open(const fs::path& given, Reporter report, StoreOptions options) {
  if (!report) report = [](const std::string&) {};
  const fs::path path = store_file_of(given);
  // Before anything is made: a path that is not a file is refused as it was found.
  check_file_kinds(given, path);
  const fs::path folder = fs::absolute(path).parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw StoreError(path.string() + ": cannot create the folder " + folder.string() + ": " + ec.message());

  const fs::path lock_path = with_suffix(path, ".lock");
  FileLock lock;
  try {
    lock = FileLock::take(lock_path);
  } catch (const std::exception& e) {
    throw StoreError(path.string() + ": " + e.what());
  }
  // Again under the lock, as no one changes them now.
  if (lock.state() == FileLock::State::held) check_file_kinds(given, path);
  if (lock.state() == FileLock::State::busy) {
    throw StoreInUse(path.string() + " is in use by another running game (it holds " + lock_path.string() +
                     "); close that game first");
  }
  // The lock file is named after the path, and a hard link gives the same file another path: the
  // store file itself is locked too, so that no second game writes it under any of its names. It is
  // taken before anything is read, and again on a file made here; its descriptor stays open until
  // the connection is closed.
  FileLock file_lock;
  auto hold_store_file = [&] {
    try {
      file_lock = FileLock::hold(path);
    } catch (const std::exception& e) {
      throw StoreError(path.string() + ": " + e.what());
    }
    if (file_lock.state() == FileLock::State::busy) {
      throw StoreInUse(path.string() +
                       " is in use by another running game (it holds the file, by this name or another name of the "
                       "same file); close that game first");
    }
  };
  if (fs::exists(path)) hold_store_file();
  // Without the lock nothing here may change: only a folder we cannot write keeps us from making
  // the lock file, and there the store can at best be read.
  const bool may_change = lock.state() == FileLock::State::held;
  auto unchangeable = [&](const std::string& what) {
    return StoreError(what + ", and nothing can be changed there without the lock (" + lock.reason() + ")");
  };

  const fs::path backup = with_suffix(path, ".bak");
  Opened opened;
  // What the player is told when the file at `path` could not be used as it was.
  std::string trouble;
  try {
    if (fs::exists(path)) {
      const std::vector<fs::path> found_beside = existing_companions(path);
      try {
        if (fs::is_regular_file(path) && fs::file_size(path) == 0) throw NotAStore("the file is empty");
        opened = inspect(path, may_change);
      } catch (const NotAStore& e) {
        trouble = path.string() + " is not a valid preference store (" + e.what() + ")";
        if (!may_change) throw unchangeable(trouble);
        remove_companions_made_since(path, found_beside);
        try {
          trouble += "; moved it to " + move_aside(path).string();
        } catch (const StoreError& moving) {
          throw StoreError(trouble + " and cannot be set aside: " + moving.what());
        }
      }
    } else if (!may_change) {
      throw unchangeable(path.string() + " does not exist");
    } else if (any_companion_exists(path)) {
      // Journal files without their store would be replayed into the next store made here.
      const fs::path moved = move_aside(path);
      trouble = path.string() + " is missing but its journal files were left; moved them to " + moved.string();
    } else if (fs::exists(backup)) {
      trouble = path.string() + " is missing";
    }

    // Nothing at all there yet: an empty store, which a start may leave until after its first frame.
    const bool nothing_there = !opened.db && trouble.empty() && !fs::exists(backup);
    if (nothing_there && options.finish_later) {
      // Made by finish_opening(), commit() or close().
    } else if (!opened.db) {
      std::string outcome = "starting with empty progress";
      bool restored = false;
      if (fs::exists(backup)) {
        try {
          inspect_with(sqlite_name(backup), SQLITE_OPEN_READONLY);
          restore(backup, path);
          restored = true;
          outcome = "restored the backup " + backup.string() + " made at the last good open";
        } catch (const NotAStore& e) {
          const fs::path moved = move_aside(backup);
          outcome = "the backup " + backup.string() + " is not usable either (" + e.what() + ") and was moved to " +
                    moved.string() + "; starting with empty progress";
        }
      } else if (!trouble.empty()) {
        outcome = "there is no backup; starting with empty progress";
      }
      if (!restored) create_fresh(path);
      hold_store_file();
      opened = inspect(path, true);
      if (!trouble.empty()) report(trouble + "; " + outcome);
    }

    if (opened.db) {
      if (opened.read_only) {
        report(path.string() + " can only be read" + (may_change ? "" : " (" + lock.reason() + ")") +
               "; progress will be shown but not saved");
      }
      set_up_for_commits(opened.db.get(), path, options.journal, opened.read_only);
    }
  } catch (const StoreError&) {
    throw;
  } catch (const std::exception& e) {
    // Whatever was already set aside must still be told, or the player would not know where it went.
    throw StoreError(path.string() + ": " + e.what() + (trouble.empty() ? "" : " (after: " + trouble + ")"));
  }

  std::unique_ptr<PrefStore> store(new PrefStore(path, std::move(lock), std::move(file_lock), std::move(opened.db),
                                                 std::move(report), std::move(options.after_commit)));
  store->values_ = std::move(opened.values);
  // A store that can only be read is copied too where the folder may change, but a failure then
  // is not told: nothing of this launch can be saved anyway.
  store->backup_owed_ = may_change;
  store->backup_quietly_ = opened.read_only;
  store->backup_in_rollback_mode_ = !opened.read_only && options.journal != StoreJournal::Wal;
  if (!store->db_) store->make_later_ = std::make_unique<StoreJournal>(options.journal);
  if (!options.finish_later) store->finish_opening();
  return store;
}

PrefStore::PrefStore(fs::path path, FileLock lock, FileLock file_lock, Db db, Reporter report, std::function<void()> after_commit)
    : lock_(std::move(lock)),
      file_lock_(std::move(file_lock)),
      path_(std::move(path)),
      db_(std::move(db)),
      report_(std::move(report)),
      after_commit_(std::move(after_commit)) {}

PrefStore::~PrefStore() {
  if (!db_ && !make_later_) return;  // moved from, or closed
  try {
    if (auto lost = close()) report_(*lost);
  } catch (...) {
    // A destructor must not throw; the failure has been reported where it could be.
  }
}

void PrefStore::make_now() {
  create_fresh(path_);
  FileLock held = FileLock::hold(path_);
  if (held.state() == FileLock::State::busy) throw StoreInUse(path_.string() + " was taken by another running game");
  Opened opened = inspect(path_, true);
  set_up_for_commits(opened.db.get(), path_, *make_later_, opened.read_only);
  file_lock_ = std::move(held);
  db_ = std::move(opened.db);
  make_later_.reset();
}

void PrefStore::finish_opening() {
  if (make_later_) {
    try {
      make_now();
    } catch (const std::exception& e) {
      report_(path_.string() + ": cannot make the store: " + e.what());
      return;
    }
  }
  if (!backup_owed_ || !db_) return;
  backup_owed_ = false;
  const fs::path backup = with_suffix(path_, ".bak");
  try {
    copy_to_backup(db_.get(), backup, backup_in_rollback_mode_);
  } catch (const std::exception& e) {
    if (!backup_quietly_) report_(path_.string() + ": cannot write the backup " + backup.string() + ": " + e.what());
  }
}

std::optional<std::string> PrefStore::close(std::chrono::milliseconds wait) {
  if (!db_ && !make_later_) return std::nullopt;
  std::optional<std::string> lost;
  if (db_) sqlite3_busy_timeout(db_.get(), static_cast<int>(wait.count()));
  // Not commit(): its message promises a retry that will not come.
  if (const std::optional<std::string> failure = pending_.empty() ? std::nullopt : write_pending()) {
    std::string keys;
    std::size_t listed = 0;
    for (const auto& [key, value] : pending_) {
      if (listed++ == 8) {
        keys += ", ...";
        break;
      }
      keys += (keys.empty() ? "" : ", ") + std::string(key) + " = " + std::to_string(value);
    }
    const std::size_t n = pending_.size();
    lost = path_.string() + ": progress could not be saved: " + std::to_string(n) +
           (n == 1 ? " value was not written and is lost (" : " values were not written and are lost (") + keys +
           "); the last try failed: " + *failure;
  }
  // Still owed when the game quit before it had time for it: the store as it is left.
  finish_opening();
  make_later_.reset();
  upsert_.reset();
  db_.reset();
  file_lock_ = FileLock();
  lock_ = FileLock();
  return lost;
}

PrefStore& PrefStore::operator=(PrefStore&& other) noexcept {
  // The old state goes into a temporary, which commits and closes it as it is destroyed.
  PrefStore(std::move(other)).swap(*this);
  return *this;
}

void PrefStore::swap(PrefStore& other) noexcept {
  using std::swap;
  swap(lock_, other.lock_);
  swap(file_lock_, other.file_lock_);
  swap(path_, other.path_);
  swap(db_, other.db_);
  swap(upsert_, other.upsert_);
  swap(report_, other.report_);
  swap(after_commit_, other.after_commit_);
  swap(values_, other.values_);
  swap(pending_, other.pending_);
  swap(last_failure_, other.last_failure_);
  swap(backup_owed_, other.backup_owed_);
  swap(backup_quietly_, other.backup_quietly_);
  swap(backup_in_rollback_mode_, other.backup_in_rollback_mode_);
  swap(make_later_, other.make_later_);
}

bool PrefStore::holds_file(const fs::path& other) const {
  struct stat given {};
  if (::stat(other.c_str(), &given) != 0) return false;
  const auto same = [&](const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && info.st_dev == given.st_dev && info.st_ino == given.st_ino;
  };
  if (same(path_)) return true;
  for (std::string_view suffix : beside_store) {
    if (same(with_suffix(path_, suffix))) return true;
  }
  return false;
}

std::int32_t PrefStore::get_int(std::string_view key, std::int32_t fallback) const {
  return find(key).value_or(fallback);
}

void PrefStore::set_int(std::string_view key, std::int32_t value) {
  auto held = values_.find(key);
  if (held == values_.end()) {
    held = values_.emplace(std::string(key), value).first;
  } else {
    // Writing back what the file already holds would cost a transaction for nothing.
    if (held->second == value && !pending_.contains(key)) return;
    held->second = value;
  }
  // Keyed by the held key itself, which stays put: no key is ever dropped from values_.
  pending_.insert_or_assign(std::string_view(held->first), value);
}

std::optional<std::int32_t> PrefStore::find(std::string_view key) const {
  const auto held = values_.find(key);
  if (held == values_.end()) return std::nullopt;
  return held->second;
}

bool PrefStore::commit() {
  if (pending_.empty()) return true;
  if (!db_ && !make_later_) return false;  // moved from
  const std::optional<std::string> failure = write_pending();
  if (!failure) {
    last_failure_.clear();
    return true;
  }
  // The engine commits often; one line per kind of failure is enough for the player.
  if (*failure != last_failure_) {
    last_failure_ = *failure;
    report_(path_.string() + ": progress could not be saved (" + *failure +
            "); the unsaved changes are held in memory and saving will be retried");
  }
  return false;
}

std::optional<std::string> PrefStore::write_pending() {
  if (make_later_) {
    try {
      make_now();
    } catch (const std::exception& e) {
      return std::string("cannot make the store: ") + e.what();
    }
  }
  sqlite3* const db = db_.get();
  std::string failure;
  try {
    exec(db, "BEGIN IMMEDIATE");
    if (!upsert_) upsert_ = prepare(db, upsert_sql);
    // Reset however the loop ends, and unbound: the keys bound are pending_'s, cleared below.
    struct Done {
      sqlite3_stmt* stmt;
      ~Done() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
      }
    } done{upsert_.get()};
    for (const auto& [key, value] : pending_) {
      sqlite3_bind_text(done.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(done.stmt, 2, value);
      step(db, done.stmt, "saving a value");
      sqlite3_reset(done.stmt);
    }
    exec(db, "COMMIT");
    pending_.clear();
  } catch (const SqlError& e) {
    failure = e.what();
    if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  if (after_commit_) after_commit_();
  return std::nullopt;
}

std::filesystem::path default_store_path() {
  return user_folder("XDG_DATA_HOME", ".local/share") / "boingy" / "progress.db";
}

}  // namespace boingy
