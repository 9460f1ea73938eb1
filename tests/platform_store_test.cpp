#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/store.h"
#include "temp_dir.h"

namespace boingy {
namespace {

namespace fs = std::filesystem;

using testing_support::TempDir;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct Reports {
  std::vector<std::string> lines;
  PrefStore::Reporter sink() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
  std::string all() const {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
  }
};

// A connection of our own to a store file, to see what is really on disk.
struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using RawDb = std::unique_ptr<sqlite3, DbCloser>;

RawDb raw_open(const fs::path& path) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  RawDb owned(db);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + path.string());
  // Leave the file as found: no checkpoint when this connection is the last one to close.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, 1000);
  return owned;
}

void raw_exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(sql + ": " + message);
  }
}

std::vector<std::vector<std::string>> raw_rows(sqlite3* db, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      row.emplace_back(text != nullptr ? text : "NULL");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  return rows;
}

std::map<std::string, std::string> raw_values(sqlite3* db) {
  std::map<std::string, std::string> values;
  for (const auto& row : raw_rows(db, "SELECT key, value FROM prefs")) values[row[0]] = row[1];
  return values;
}

std::string integrity_of(sqlite3* db) {
  const auto rows = raw_rows(db, "PRAGMA integrity_check");
  return rows.empty() ? "no answer" : rows[0][0];
}

// The files in `dir` whose names start with `prefix`.
std::vector<fs::path> files_starting(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

// --- Saving and loading ---------------------------------------------------------------------------

TEST(PrefStore, ValuesSurviveCloseAndReopen) {
  TempDir dir;
  const fs::path path = dir.path() / "saves" / "progress.db";  // the folder does not exist yet
  const std::map<std::string, std::int32_t> saved = {
      {"coins", 1250}, {"min", INT32_MIN}, {"max", INT32_MAX},
      {"debt", -7},    {"zero", 0},        {"skin.owned'); DROP TABLE prefs; --", 1},
      {"Coins", 3},    {"", 42},
  };
  Reports reports;
  {
    auto store = PrefStore::open(path, reports.sink());
    for (const auto& [key, value] : saved) store->set_int(key, value);
    EXPECT_TRUE(store->commit());
  }
  auto store = PrefStore::open(path, reports.sink());
  for (const auto& [key, value] : saved) EXPECT_EQ(store->find(key), value) << key;
  EXPECT_EQ(store->find("absent"), std::nullopt);
  EXPECT_EQ(store->get_int("absent", -3), -3);
  EXPECT_EQ(store->get_int("coins", -3), 1250);
  EXPECT_EQ(reports.all(), "");

  RawDb raw = raw_open(path);
  EXPECT_EQ(raw_rows(raw.get(), "PRAGMA journal_mode")[0][0], "wal");
  // The second open backed up what the first one saved.
  RawDb backup = raw_open(fs::path(path.string() + ".bak"));
  EXPECT_EQ(integrity_of(backup.get()), "ok");
  EXPECT_EQ(raw_values(backup.get()).at("min"), "-2147483648");
  EXPECT_EQ(raw_values(backup.get()).size(), saved.size());
}

// A start that leaves the backup for later keeps the last good one until finish_opening(), which
// copies the store as it stands then, once; a game that quits first still leaves one at close.
TEST(PrefStore, ABackupLeftForLaterIsWrittenOnceWhenAskedOrAtClose) {
  TempDir dir;
  const fs::path path = dir.path() / "progress.db";
  const fs::path bak = path.string() + ".bak";
  const auto backed_up_coins = [&] { return raw_values(raw_open(bak).get()).at("coins"); };
  const auto save_coins = [](PrefStore& store, std::int32_t coins) {
    store.set_int("coins", coins);
    EXPECT_TRUE(store.commit());
  };
  Reports reports;
  save_coins(*PrefStore::open(path, reports.sink()), 1);
  PrefStore::open(path, reports.sink());  // an open that backs up at once
  ASSERT_EQ(backed_up_coins(), "1");

  StoreOptions later;
  later.finish_later = true;
  {
    auto store = PrefStore::open(path, reports.sink(), later);
    EXPECT_TRUE(store->opening_owed());
    save_coins(*store, 2);
    EXPECT_EQ(backed_up_coins(), "1");
    store->finish_opening();
    EXPECT_FALSE(store->opening_owed());
    EXPECT_EQ(backed_up_coins(), "2");
    save_coins(*store, 3);
    store->finish_opening();
    EXPECT_EQ(backed_up_coins(), "2");
  }
  EXPECT_EQ(backed_up_coins(), "2");
  save_coins(*PrefStore::open(path, reports.sink(), later), 4);
  EXPECT_EQ(backed_up_coins(), "4");
  EXPECT_EQ(files_starting(dir.path(), "progress.db.bak.new"), std::vector<fs::path>{});
  EXPECT_EQ(reports.all(), "");
}

// Where there is no store yet, a start that finishes later makes none until it is asked to, or a
// commit has something to write, or the store closes; then it is the same store an open makes.
TEST(PrefStore, AFirstStoreLeftForLaterIsMadeByTheFirstOfFinishCommitAndClose) {
  enum class Then { finish, commit, close };
  for (const Then then : {Then::finish, Then::commit, Then::close}) {
    SCOPED_TRACE(static_cast<int>(then));
    TempDir dir;
    const fs::path path = dir.path() / "progress.db";
    Reports reports;
    StoreOptions later;
    later.finish_later = true;
    {
      auto store = PrefStore::open(path, reports.sink(), later);
      EXPECT_FALSE(fs::exists(path));
      EXPECT_TRUE(store->commit());  // nothing to write
      EXPECT_FALSE(fs::exists(path));
      store->set_int("coins", 5);
      EXPECT_EQ(store->find("coins"), 5);
      if (then == Then::finish) store->finish_opening();
      if (then == Then::commit) {
        EXPECT_TRUE(store->commit());
      }
      if (then != Then::close) {
        EXPECT_TRUE(fs::exists(path));
        EXPECT_TRUE(store->commit());
      }
    }
    RawDb raw = raw_open(path);
    EXPECT_EQ(integrity_of(raw.get()), "ok");
    EXPECT_EQ(raw_rows(raw.get(), "PRAGMA journal_mode")[0][0], "wal");
    EXPECT_EQ(raw_values(raw.get()).at("coins"), "5");
    EXPECT_TRUE(fs::exists(path.string() + ".bak"));
    EXPECT_EQ(PrefStore::open(path, reports.sink())->find("coins"), 5);
    EXPECT_EQ(reports.all(), "");
  }
}

TEST(PrefStore, WritesReachTheFileOnlyOnCommit) {
  TempDir dir;
  const fs::path path = dir.path() / "progress.db";
  Reports reports;
  auto store = PrefStore::open(path, reports.sink());
  EXPECT_TRUE(store->commit());  // nothing to do

  store->set_int("coins", 5);
  store->set_int("coins", 6);
  store->set_int("gems", 1);
  EXPECT_TRUE(store->has_pending());
  EXPECT_EQ(store->find("coins"), 6);
  RawDb raw = raw_open(path);
  EXPECT_TRUE(raw_values(raw.get()).empty());

  EXPECT_TRUE(store->commit());
  EXPECT_FALSE(store->has_pending());
  EXPECT_EQ(raw_values(raw.get()), (std::map<std::string, std::string>{{"coins", "6"}, {"gems", "1"}}));

  store->set_int("gems", 2);
  store.reset();  // closing commits
  EXPECT_EQ(raw_values(raw.get()).at("gems"), "2");
  EXPECT_EQ(reports.all(), "");
}

// A platform that copies the store elsewhere after each commit (the web build) asks for a rollback
// journal: between commits the store is then one file, in the format the desktop reads.
TEST(PrefStore, ARollbackJournalLeavesOneSelfContainedFileAfterEachCommit) {
  TempDir dir;
  const fs::path path = dir.path() / "progress.db";
  Reports reports;
  int commits_seen = 0;
  {
    // A store first kept in WAL mode, as the desktop leaves it, is switched over.
    auto wal = PrefStore::open(path, reports.sink());
    wal->set_int("coins", 3);
    ASSERT_TRUE(wal->commit());
  }
  StoreOptions options{StoreJournal::Rollback, [&] {
                         ++commits_seen;
                         // Called once the commit is whole: the file alone holds it, as read now.
                         EXPECT_TRUE(files_starting(dir.path(), "progress.db-").empty());
                         RawDb raw = raw_open(path);
                         EXPECT_EQ(integrity_of(raw.get()), "ok");
                       }};
  auto store = PrefStore::open(path, reports.sink(), options);
  EXPECT_EQ(store->find("coins"), 3);
  EXPECT_TRUE(store->commit());  // nothing pending: nothing written, no call
  EXPECT_EQ(commits_seen, 0);
  store->set_int("coins", 4);
  store->set_int("gems", 1);
  EXPECT_TRUE(store->commit());
  EXPECT_EQ(commits_seen, 1);
  store->set_int("coins", 4);  // the value held already: nothing to write
  EXPECT_TRUE(store->commit());
  EXPECT_EQ(commits_seen, 1);

  // A commit that fails calls nothing; the retry that works does.
  {
    RawDb other = raw_open(path);
    raw_exec(other.get(), "BEGIN IMMEDIATE");
    store->set_int("coins", 5);
    EXPECT_FALSE(store->commit());
    EXPECT_EQ(commits_seen, 1);
    raw_exec(other.get(), "ROLLBACK");
  }
  EXPECT_TRUE(store->commit());
  EXPECT_EQ(commits_seen, 2);
  EXPECT_EQ(reports.lines.size(), 1u) << reports.all();

  EXPECT_TRUE(files_starting(dir.path(), "progress.db-").empty());
  // Bytes 18 and 19 of the header are 1 for a rollback-journal file, 2 for a WAL one.
  const std::string header = read_bytes(path).substr(0, 20);
  EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(header[18], 1);
  EXPECT_EQ(header[19], 1);
  store.reset();
  EXPECT_EQ(commits_seen, 2);  // closing had nothing left to write
  RawDb raw = raw_open(path);
  EXPECT_EQ(raw_rows(raw.get(), "PRAGMA journal_mode")[0][0], "delete");
  EXPECT_EQ(raw_values(raw.get()), (std::map<std::string, std::string>{{"coins", "5"}, {"gems", "1"}}));
}

// The web's store: its journal in memory, its file held while open. A copy of the file taken after
// each commit, as the page takes one, is a whole store; nothing else is made beside it.
TEST(PrefStore, AJournalInMemoryLeavesOneSelfContainedFileAfterEachCommit) {
  TempDir dir;
  const fs::path path = dir.path() / "progress.db";
  const fs::path copy = dir.path() / "copy.db";
  Reports reports;
  {
    auto wal = PrefStore::open(path, reports.sink());
    wal->set_int("coins", 3);
    ASSERT_TRUE(wal->commit());
  }
  std::map<std::string, std::string> copied;
  StoreOptions options{StoreJournal::Memory, [&] {
                         EXPECT_TRUE(files_starting(dir.path(), "progress.db-").empty());
                         fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
                         RawDb raw = raw_open(copy);
                         EXPECT_EQ(integrity_of(raw.get()), "ok");
                         copied = raw_values(raw.get());
                       }};
  for (int visit = 0; visit < 2; ++visit) {
    auto store = PrefStore::open(path, reports.sink(), options);
    EXPECT_EQ(store->find("coins"), 3 + visit);
    store->set_int("coins", 4 + visit);
    store->set_int("gems", 1);
    ASSERT_TRUE(store->commit());
    EXPECT_EQ(copied, (std::map<std::string, std::string>{{"coins", std::to_string(4 + visit)}, {"gems", "1"}}));
    // Held while open: another connection neither reads nor writes it.
    RawDb other = raw_open(path);
    sqlite3_busy_timeout(other.get(), 0);
    EXPECT_EQ(sqlite3_exec(other.get(), "SELECT * FROM prefs", nullptr, nullptr, nullptr), SQLITE_BUSY);
    store->set_int("coins", 3 + visit + 1);  // the value held already: nothing to write
    EXPECT_TRUE(store->commit());
  }
  EXPECT_TRUE(files_starting(dir.path(), "progress.db-").empty());
  const std::string header = read_bytes(path).substr(0, 20);
  EXPECT_EQ(header[18], 1);
  EXPECT_EQ(header[19], 1);
  RawDb raw = raw_open(path);
  EXPECT_EQ(raw_rows(raw.get(), "PRAGMA journal_mode")[0][0], "delete");
  EXPECT_EQ(raw_values(raw.get()), (std::map<std::string, std::string>{{"coins", "5"}, {"gems", "1"}}));
  EXPECT_EQ(reports.all(), "");
}

// One connection, one owner: a copy would close it twice.
static_assert(!std::is_copy_constructible_v<PrefStore> && !std::is_copy_assignable_v<PrefStore>);
static_assert(std::is_nothrow_move_constructible_v<PrefStore> && std::is_nothrow_move_assignable_v<PrefStore>);

TEST(PrefStore, AMovedStoreKeepsItsConnectionAndItsPendingWrites) {
  TempDir dir;
  const fs::path first_path = dir.path() / "first.db", second_path = dir.path() / "second.db";
  auto first = PrefStore::open(first_path, nullptr);
  first->set_int("coins", 5);
  PrefStore moved(std::move(*first));
  first.reset();  // what was moved from commits nothing and closes nothing
  EXPECT_EQ(moved.find("coins"), 5);
  EXPECT_TRUE(moved.has_pending());

  auto second = PrefStore::open(second_path, nullptr);
  second->set_int("gems", 2);
  *second = std::move(moved);  // the store assigned to commits its own writes first
  second->set_int("coins", 6);
  second.reset();
  EXPECT_EQ(raw_values(raw_open(first_path).get()), (std::map<std::string, std::string>{{"coins", "6"}}));
  EXPECT_EQ(raw_values(raw_open(second_path).get()), (std::map<std::string, std::string>{{"gems", "2"}}));
}

// --- One owner at a time -------------------------------------------------------------------------

// Each file in `dir` with its inode and size: what a second open must leave exactly as it was.
std::map<std::string, std::pair<ino_t, off_t>> listing(const fs::path& dir) {
  std::map<std::string, std::pair<ino_t, off_t>> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    out[entry.path().filename().string()] = {info.st_ino, info.st_size};
  }
  return out;
}

TEST(PrefStoreLock, AStoreInUseIsNotOpenedAgainAndNothingOfItChanges) {
  TempDir dir;
  const fs::path path = dir.path() / "progress.db";
  auto owner = PrefStore::open(path, nullptr);
  owner->set_int("coins", 8000);
  ASSERT_TRUE(owner->commit());
  owner->set_int("coins", 8001);  // pending, as in the middle of a frame
  const auto before = listing(dir.path());
  ASSERT_TRUE(before.contains("progress.db.lock"));

  // Also when the file looks broken to the second comer: nothing may be set aside under the owner.
  for (const bool damaged_backup : {false, true}) {
    if (damaged_backup) write_bytes(dir.path() / "progress.db.bak", "not a store");
    const auto seen = listing(dir.path());
    try {
      PrefStore::open(path, nullptr);
      ADD_FAILURE() << "a second open of a store in use succeeded";
    } catch (const StoreInUse& e) {
      EXPECT_NE(std::string(e.what()).find(path.string() + " is in use"), std::string::npos) << e.what();
    }
    EXPECT_EQ(listing(dir.path()), seen);
  }
  EXPECT_EQ(listing(dir.path()).at("progress.db"), before.at("progress.db"));
  EXPECT_TRUE(owner->commit());
  owner.reset();

  // Closed, the store is free again, and it holds the owner's last value.
  Reports reports;
  auto next = PrefStore::open(path, reports.sink());
  EXPECT_EQ(next->find("coins"), 8001);
}

// A hard link is the same file under another name, with a lock file of its own beside it: the
// store file itself must be refused under every name while a game holds it.
TEST(PrefStoreLock, AStoreInUseIsRefusedUnderEveryNameOfItsFile) {
  TempDir dir;
  const fs::path path = dir.path() / "progress.db";
  fs::create_directory(dir.path() / "other");
  const fs::path alias = dir.path() / "other" / "copy.db";
  auto owner = PrefStore::open(path, nullptr);
  owner->set_int("coins", 8500);
  ASSERT_TRUE(owner->commit());
  fs::create_hard_link(path, alias);
  try {
    auto second = PrefStore::open(alias, nullptr);
    second->set_int("coins", 1000);
    ADD_FAILURE() << "a second open under a hard link of a store in use succeeded";
  } catch (const StoreInUse& e) {
    EXPECT_NE(std::string(e.what()).find(alias.string() + " is in use"), std::string::npos) << e.what();
  }
  owner.reset();
  EXPECT_EQ(raw_values(raw_open(path).get()), (std::map<std::string, std::string>{{"coins", "8500"}}));
  // Once the first game has closed it, the other name opens the same progress.
  EXPECT_EQ(PrefStore::open(alias, nullptr)->find("coins"), 8500);
}

// --- Crashes --------------------------------------------------------------------------------------

constexpr int crash_keys = 27;

std::string crash_key(int k) {
  return "upgrade." + std::to_string(k);
}

// Runs in a child until killed: every commit sets all keys to the next number.
[[noreturn]] void write_until_killed(const fs::path& path, int ready_fd) {
  try {
    auto store = PrefStore::open(path, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    std::int32_t i = store->get_int(crash_key(0), 0);
    bool told = false;
    while (true) {
      ++i;
      for (int k = 0; k < crash_keys; ++k) store->set_int(crash_key(k), i);
      if (!store->commit()) ::_exit(3);
      if (!told) told = ::write(ready_fd, "c", 1) == 1;
    }
  } catch (...) {
    ::_exit(2);
  }
}

TEST(PrefStoreCrash, AKilledWriterLeavesTheOldOrTheNewValuesNeverAMix) {
  TempDir dir;
  const fs::path path = dir.path() / "progress.db";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // From the fork the writer spends some milliseconds opening the store, backup included.
  std::uniform_int_distribution<int> from_start_us(0, 20000);
  std::uniform_int_distribution<int> from_first_commit_us(0, 4000);

  std::int64_t last = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      write_until_killed(path, ready[1]);
    }
    ::close(ready[1]);
    // Even rounds may kill the writer anywhere, opening the store included; odd rounds only once
    // it has committed, so that the values move on.
    if (round % 2 == 1) {
      char byte = 0;
      (void)::read(ready[0], &byte, 1);
    }
    ::usleep(static_cast<useconds_t>(round % 2 == 1 ? from_first_commit_us(random) : from_start_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own: " << status;

    if (fs::exists(path)) {
      RawDb raw = raw_open(path);
      ASSERT_EQ(integrity_of(raw.get()), "ok");
      const auto values = raw_values(raw.get());
      for (int k = 1; k < crash_keys; ++k) {
        ASSERT_EQ(values.count(crash_key(k)) != 0 ? values.at(crash_key(k)) : "-",
                  values.count(crash_key(0)) != 0 ? values.at(crash_key(0)) : "-");
      }
    }
    Reports reports;
    auto store = PrefStore::open(path, reports.sink());
    ASSERT_EQ(reports.all(), "");
    const std::optional<std::int32_t> first = store->find(crash_key(0));
    for (int k = 1; k < crash_keys; ++k) ASSERT_EQ(store->find(crash_key(k)), first) << crash_key(k);
    ASSERT_GE(first.value_or(0), last) << "a committed value was lost";
    last = first.value_or(0);
  }
  EXPECT_GT(last, 0);
  EXPECT_TRUE(files_starting(dir.path(), "progress.db.broken").empty());
}

// --- Broken files ---------------------------------------------------------------------------------

std::string sqlite_file_from(const fs::path& scratch, const std::string& sql) {
  {
    RawDb db = raw_open(scratch);
    raw_exec(db.get(), sql);
  }
  return read_bytes(scratch);
}

std::string garbage() {
  std::mt19937 random(7);
  std::string bytes(4096, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string truncated_store(const fs::path& scratch) {
  {
    auto store = PrefStore::open(scratch, nullptr);
    for (int k = 0; k < 400; ++k) store->set_int("achievement.number." + std::to_string(k), k);
  }
  const std::string whole = read_bytes(scratch);
  return whole.substr(0, whole.size() / 2);
}

struct BrokenCase {
  const char* name;
  std::function<std::string(const fs::path& scratch)> bytes;
};

const BrokenCase broken_cases[] = {
    {"garbage bytes", [](const fs::path&) { return garbage(); }},
    {"an empty file", [](const fs::path&) { return std::string(); }},
    {"a truncated store", truncated_store},
    {"another schema",
     [](const fs::path& scratch) {
       return sqlite_file_from(scratch, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
     }},
    {"a text value",
     [](const fs::path& scratch) {
       return sqlite_file_from(scratch,
                               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                               "INSERT INTO prefs VALUES('coins', 'lots')");
     }},
    // Tables whose every value is sound, so that only the checks of the table's own shape can
    // refuse them: each would let a later write store what a store never holds (a key twice, a
    // text value, a third column the upsert knows nothing of).
    {"a prefs table without a primary key",
     [](const fs::path& scratch) {
       return sqlite_file_from(scratch,
                               "CREATE TABLE prefs(key TEXT NOT NULL, value INTEGER NOT NULL) STRICT;"
                               "INSERT INTO prefs VALUES('coins', 5)");
     }},
    {"a prefs table of three columns",
     [](const fs::path& scratch) {
       return sqlite_file_from(scratch,
                               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, note TEXT) STRICT;"
                               "INSERT INTO prefs VALUES('coins', 5, NULL)");
     }},
    {"a prefs table that is not strict",
     [](const fs::path& scratch) {
       return sqlite_file_from(scratch,
                               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                               "INSERT INTO prefs VALUES('coins', 5)");
     }},
    {"a value wider than 32 bits",
     [](const fs::path& scratch) {
       return sqlite_file_from(scratch,
                               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) STRICT;"
                               "INSERT INTO prefs VALUES('coins', 4294967296)");
     }},
};

enum class Backup { good, none, broken };

TEST(PrefStoreBroken, ABrokenFileIsSetAsideAndTheBackupRestored) {
  for (const BrokenCase& broken : broken_cases) {
    for (Backup backup : {Backup::good, Backup::none, Backup::broken}) {
      SCOPED_TRACE(std::string(broken.name) + ", backup " + std::to_string(static_cast<int>(backup)));
      TempDir dir;
      const fs::path path = dir.path() / "progress.db";
      const fs::path backup_path = dir.path() / "progress.db.bak";
      {
        auto store = PrefStore::open(path, nullptr);
        store->set_int("coins", 7);
        store->set_int("skin", 3);
      }
      {
        auto store = PrefStore::open(path, nullptr);  // backs up coins 7
        store->set_int("coins", 8);
      }
      const std::string bytes = broken.bytes(dir.path() / "scratch.db");
      write_bytes(path, bytes);
      if (backup == Backup::none) fs::remove(backup_path);
      if (backup == Backup::broken) write_bytes(backup_path, garbage());

      Reports reports;
      auto store = PrefStore::open(path, reports.sink());
      ASSERT_EQ(reports.lines.size(), 1u) << reports.all();
      const std::string& line = reports.lines[0];
      EXPECT_NE(line.find(path.string() + " "), std::string::npos) << line;

      const auto moved = files_starting(dir.path(), "progress.db.broken-");
      ASSERT_EQ(moved.size(), 1u) << line;
      EXPECT_EQ(read_bytes(moved[0]), bytes);
      EXPECT_NE(line.find(moved[0].string()), std::string::npos) << line;

      if (backup == Backup::good) {
        EXPECT_NE(line.find("restored"), std::string::npos) << line;
        EXPECT_EQ(store->find("coins"), 7);
        EXPECT_EQ(store->find("skin"), 3);
      } else {
        EXPECT_EQ(line.find("restored"), std::string::npos) << line;
        EXPECT_EQ(store->find("coins"), std::nullopt);
      }
      if (backup == Backup::broken) {
        const auto moved_backup = files_starting(dir.path(), "progress.db.bak.broken-");
        ASSERT_EQ(moved_backup.size(), 1u) << line;
        EXPECT_EQ(read_bytes(moved_backup[0]), garbage());
      }

      // What now stands at the path is a sound store again.
      store->set_int("coins", 9);
      store.reset();
      Reports later;
      store = PrefStore::open(path, later.sink());
      EXPECT_EQ(later.all(), "");
      EXPECT_EQ(store->find("coins"), 9);
    }
  }
}

TEST(PrefStoreBroken, AMissingFileIsRestoredFromTheBackup) {
  TempDir dir;
  const fs::path path = dir.path() / "progress.db";
  { PrefStore::open(path, nullptr)->set_int("coins", 4); }
  { PrefStore::open(path, nullptr); }
  fs::remove(path);
  Reports reports;
  auto store = PrefStore::open(path, reports.sink());
  EXPECT_EQ(store->find("coins"), 4);
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_NE(reports.lines[0].find(path.string() + " is missing"), std::string::npos) << reports.lines[0];
}

// --- Failures -------------------------------------------------------------------------------------

TEST(PrefStoreFailure, AFailedCommitKeepsTheValuesForALaterOne) {
  TempDir dir;
  const fs::path path = dir.path() / "progress.db";
  Reports reports;
  auto store = PrefStore::open(path, reports.sink());
  store->set_int("coins", 1);
  ASSERT_TRUE(store->commit());

  // Another connection holding the write lock stops a commit, root or not.
  RawDb other = raw_open(path);
  raw_exec(other.get(), "BEGIN IMMEDIATE");
  store->set_int("coins", 2);
  store->set_int("gems", 5);
  EXPECT_FALSE(store->commit());
  EXPECT_FALSE(store->commit());
  EXPECT_TRUE(store->has_pending());
  EXPECT_EQ(store->find("coins"), 2);
  ASSERT_EQ(reports.lines.size(), 1u) << "one line per failure, not per try:\n" << reports.all();
  EXPECT_NE(reports.lines[0].find(path.string()), std::string::npos) << reports.lines[0];
  raw_exec(other.get(), "ROLLBACK");
  EXPECT_EQ(raw_values(other.get()), (std::map<std::string, std::string>{{"coins", "1"}}));

  EXPECT_TRUE(store->commit());
  EXPECT_FALSE(store->has_pending());
  EXPECT_EQ(raw_values(other.get()), (std::map<std::string, std::string>{{"coins", "2"}, {"gems", "5"}}));

  // Once a commit has worked, the same failure is news again.
  raw_exec(other.get(), "BEGIN IMMEDIATE");
  store->set_int("gems", 6);
  EXPECT_FALSE(store->commit());
  EXPECT_EQ(reports.lines.size(), 2u);
  raw_exec(other.get(), "ROLLBACK");
  store.reset();
  EXPECT_EQ(raw_values(other.get()).at("gems"), "6");
}

TEST(PrefStoreFailure, AQuitThatCannotSaveSaysPlainlyWhatIsLost) {
  for (const bool by_destruction : {false, true}) {
    SCOPED_TRACE(by_destruction ? "destroyed" : "closed");
    TempDir dir;
    const fs::path path = dir.path() / "progress.db";
    Reports reports;
    auto store = PrefStore::open(path, reports.sink());
    store->set_int("coins", 1);
    ASSERT_TRUE(store->commit());

    // Another program holds the store's write lock from before the quit to after it.
    RawDb other = raw_open(path);
    raw_exec(other.get(), "BEGIN EXCLUSIVE");
    store->set_int("coins", 2);
    store->set_int("gems", 5);
    EXPECT_FALSE(store->commit());
    ASSERT_EQ(reports.lines.size(), 1u) << reports.all();
    EXPECT_NE(reports.lines[0].find("held in memory and saving will be retried"), std::string::npos) << reports.all();

    std::string line;
    if (by_destruction) {
      store.reset();
      ASSERT_EQ(reports.lines.size(), 2u) << reports.all();
      line = reports.lines[1];
    } else {
      line = store->close().value_or("nothing lost");
      EXPECT_EQ(reports.lines.size(), 1u) << reports.all();
    }
    EXPECT_NE(line.find(path.string() + ": progress could not be saved: 2 values were not written and are lost "
                                        "(coins = 2, gems = 5)"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("database is locked"), std::string::npos) << line;
    raw_exec(other.get(), "ROLLBACK");
    EXPECT_EQ(raw_values(other.get()), (std::map<std::string, std::string>{{"coins", "1"}}));
    // Closed, it holds the store no longer.
    EXPECT_EQ(PrefStore::open(path, nullptr)->find("coins"), 1);
  }
}

TEST(PrefStoreFailure, AQuitWaitsForALockReleasedWithinAFewSeconds) {
  TempDir dir;
  const fs::path path = dir.path() / "progress.db";
  auto store = PrefStore::open(path, nullptr);
  RawDb other = raw_open(path);
  raw_exec(other.get(), "BEGIN EXCLUSIVE");
  store->set_int("coins", 2);
  EXPECT_FALSE(store->commit());  // a frame's commit waits only a moment
  std::thread releaser([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    raw_exec(other.get(), "ROLLBACK");
  });
  EXPECT_EQ(store->close(), std::nullopt);
  releaser.join();
  EXPECT_EQ(raw_values(other.get()), (std::map<std::string, std::string>{{"coins", "2"}}));
}

// No file of this process may grow past `bytes` while it lives: writes beyond fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(PrefStoreFailure, ABackupOrRestoreThatRunsOutOfRoomLeavesNothingBehind) {
  for (const bool restoring : {false, true}) {
    SCOPED_TRACE(restoring ? "restore" : "backup");
    TempDir dir;
    const fs::path path = dir.path() / "progress.db";
    const fs::path backup = dir.path() / "progress.db.bak";
    // A store of a few hundred KiB: its copy cannot be made under the limit below.
    {
      auto store = PrefStore::open(path, nullptr);
      for (int k = 0; k < 4000; ++k) store->set_int("achievement.number." + std::to_string(k), k);
    }
    if (restoring) {
      { PrefStore::open(path, nullptr); }  // the backup now holds it all
      write_bytes(path, garbage());
    }
    const std::string backup_before = read_bytes(backup);
    Reports reports;
    {
      const FileSizeLimit limit(64 << 10);
      try {
        PrefStore::open(path, reports.sink());
        EXPECT_FALSE(restoring) << "the restore worked under the limit";
      } catch (const StoreError& e) {
        EXPECT_TRUE(restoring) << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot copy " + backup.string()), std::string::npos) << e.what();
      }
    }
    if (!restoring) {
      EXPECT_NE(reports.all().find("cannot write the backup"), std::string::npos) << reports.all();
    }
    EXPECT_EQ(files_starting(dir.path(), "progress.db.new"), std::vector<fs::path>{});
    EXPECT_EQ(files_starting(dir.path(), "progress.db.bak.new"), std::vector<fs::path>{});
    EXPECT_EQ(read_bytes(backup), backup_before);
  }
}

// Runs `checks` where file permissions bind: in this process, or, as root (whom they do not bind),
// in a child that drops to the user nobody. The child's failures print as usual and make it exit 1;
// a root without nobody to drop to fails the test rather than skip it.
void as_a_user_bound_by_permissions(const std::function<void()>& checks) {
  if (::geteuid() != 0) {
    checks();
    return;
  }
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr) << "run as root, this test drops to the user nobody, and there is none";
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
      std::fprintf(stderr, "cannot drop to the user nobody: %s\n", std::strerror(errno));
      ::_exit(2);
    }
    int code = 0;
    try {
      checks();
      code = testing::Test::HasFailure() ? 1 : 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "as nobody: %s\n", e.what());
      code = 1;
    }
    std::fflush(nullptr);
    ::_exit(code);  // the parent alone goes on with the tests
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the checks run as nobody failed (exit status " << status << "); their messages are above";
}

TEST(PrefStoreFailure, AStoreThatCannotBeWrittenIsReadButNotSaved) {
  as_a_user_bound_by_permissions([] {
    enum class ReadOnly { folder, folder_without_lock_file, file };
    for (const ReadOnly kind : {ReadOnly::folder, ReadOnly::folder_without_lock_file, ReadOnly::file}) {
      SCOPED_TRACE(static_cast<int>(kind));
      TempDir dir;
      const fs::path folder = dir.path() / "saves";
      const fs::path path = folder / "progress.db";
      { PrefStore::open(path, nullptr)->set_int("coins", 4); }
      // Without its lock file, which cannot be made in that folder, the store is only read.
      if (kind == ReadOnly::folder_without_lock_file) fs::remove(path.string() + ".lock");
      const fs::path locked = kind == ReadOnly::file ? path : folder;
      fs::permissions(locked, fs::perms::owner_write, fs::perm_options::remove);

      Reports reports;
      auto store = PrefStore::open(path, reports.sink());
      EXPECT_EQ(store->find("coins"), 4);
      ASSERT_EQ(reports.lines.size(), 1u) << reports.all();
      EXPECT_NE(reports.lines[0].find("not saved"), std::string::npos) << reports.lines[0];
      store->set_int("coins", 5);
      EXPECT_FALSE(store->commit());
      EXPECT_TRUE(store->has_pending());
      EXPECT_EQ(store->find("coins"), 5);
      EXPECT_EQ(reports.lines.size(), 2u) << reports.all();
      store.reset();

      fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
      EXPECT_EQ(PrefStore::open(path, nullptr)->find("coins"), 4);
    }
  });
}

TEST(PrefStoreFailure, AStoreThatCannotBeHadThrowsNamingThePath) {
  TempDir dir;
  write_bytes(dir.path() / "file", "not a folder");
  fs::create_directory(dir.path() / "progress.db");
  for (const fs::path& path : {dir.path() / "file" / "boingy" / "progress.db", dir.path() / "progress.db"}) {
    try {
      PrefStore::open(path, nullptr);
      ADD_FAILURE() << path << " opened";
    } catch (const StoreError& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "progress.db"));
}

// --- Paths that are not files, and symbolic links ----------------------------------------------

// Everything in `dir` as lstat sees it, links' targets included: what a refused open must not change.
void add_kinds(const fs::path& dir, const std::string& prefix, std::map<std::string, std::string>& out) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    std::string seen = std::to_string(info.st_mode) + " " + std::to_string(info.st_ino) + " " + std::to_string(info.st_rdev) +
                       " " + std::to_string(info.st_size);
    if (S_ISLNK(info.st_mode)) seen += " -> " + fs::read_symlink(entry.path()).string();
    const std::string name = prefix + entry.path().filename().string();
    out[name] = seen;
    if (S_ISDIR(info.st_mode)) add_kinds(entry.path(), name + "/", out);
  }
}

std::map<std::string, std::string> kinds_in(const fs::path& dir) {
  std::map<std::string, std::string> out;
  add_kinds(dir, "", out);
  return out;
}

void make_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // the socket file stays
}

// A device node of our own in the test's folder (root only): the real ones are never touched.
bool make_device(const fs::path& path, mode_t kind) {
  return ::mknod(path.c_str(), kind | 0600, kind == S_IFCHR ? makedev(1, 3) : makedev(7, 0)) == 0;
}

TEST(PrefStorePaths, WhatIsNotARegularFileIsRefusedAndLeftExactlyAsItWas) {
  struct Case {
    const char* name;
    std::function<bool(const fs::path& dir)> make;  // false: cannot be made here
    const char* named;                              // the file the message must name
    const char* kind;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& d) { return ::mkfifo((d / "progress.db").c_str(), 0600) == 0; }, "progress.db", "a FIFO"},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "progress.db");
         write_bytes(d / "progress.db" / "keep", "the player's");
         return true;
       },
       "progress.db", "a folder"},
      {"a socket",
       [](const fs::path& d) {
         make_socket(d / "progress.db");
         return true;
       },
       "progress.db", "a socket"},
      {"a character device", [](const fs::path& d) { return make_device(d / "progress.db", S_IFCHR); }, "progress.db",
       "a character device"},
      {"a block device", [](const fs::path& d) { return make_device(d / "progress.db", S_IFBLK); }, "progress.db",
       "a block device"},
      {"a link to a FIFO",
       [](const fs::path& d) {
         fs::create_symlink("pipe", d / "progress.db");
         return ::mkfifo((d / "pipe").c_str(), 0600) == 0;
       },
       "pipe", "a FIFO"},
      {"a link into a folder that does not exist",
       [](const fs::path& d) {
         fs::create_symlink(d / "gone" / "progress.db", d / "progress.db");
         return true;
       },
       "gone/progress.db", "whose folder does not exist"},
      {"a loop of links",
       [](const fs::path& d) {
         fs::create_symlink("other.db", d / "progress.db");
         fs::create_symlink("progress.db", d / "other.db");
         return true;
       },
       "progress.db", "too many levels of symbolic links"},
      {"a FIFO as its WAL file",
       [](const fs::path& d) {
         { PrefStore::open(d / "progress.db", nullptr)->set_int("coins", 3); }
         return ::mkfifo((d / "progress.db-wal").c_str(), 0600) == 0;
       },
       "progress.db-wal", "a FIFO"},
      {"a folder as its backup",
       [](const fs::path& d) {
         fs::create_directory(d / "progress.db.bak");
         return true;
       },
       "progress.db.bak", "a folder"},
      {"a FIFO as its lock file", [](const fs::path& d) { return ::mkfifo((d / "progress.db.lock").c_str(), 0600) == 0; },
       "progress.db.lock", "a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.make(dir.path())) {
      std::printf("skipped: %s cannot be made here\n", c.name);
      continue;
    }
    const auto before = kinds_in(dir.path());
    // Opening a FIFO would wait for ever: this ends the test instead.
    ::alarm(60);
    try {
      PrefStore::open(dir.path() / "progress.db", nullptr);
      ADD_FAILURE() << "opened";
    } catch (const StoreError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find((dir.path() / c.named).string()), std::string::npos) << what;
      EXPECT_NE(what.find(c.kind), std::string::npos) << what;
    }
    ::alarm(0);
    EXPECT_EQ(kinds_in(dir.path()), before);
  }
}

TEST(PrefStorePaths, ASymbolicLinkIsFollowedAndStaysALink) {
  struct Case {
    const char* name;
    const char* link_target;  // as written in the link, relative to the link's folder
    bool store_there;         // a store exists at the target beforehand
    bool damaged;             // ... and then its bytes are broken
  };
  for (const Case& c :
       {Case{"a link to a store", "../real/progress.db", true, false}, Case{"an absolute link to a store", "", true, false},
        Case{"a dangling link whose folder exists", "../real/progress.db", false, false},
        Case{"a link to a damaged store with its backup", "../real/progress.db", true, true},
        Case{"a chain of two links", "middle.db", true, false}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path real = dir.path() / "real", links = dir.path() / "links";
    fs::create_directory(real);
    fs::create_directory(links);
    const fs::path target = real / "progress.db", link = links / "progress.db";
    if (c.store_there) {
      { PrefStore::open(target, nullptr)->set_int("coins", 7); }
      { PrefStore::open(target, nullptr); }  // a backup that holds the coins
    }
    if (c.damaged) write_bytes(target, garbage());
    const std::string written = *c.link_target != '\0' ? c.link_target : target.string();
    fs::create_symlink(written, link);
    if (written == "middle.db") fs::create_symlink(target, links / "middle.db");

    Reports reports;
    {
      auto store = PrefStore::open(link, reports.sink());
      EXPECT_EQ(store->find("coins"), c.store_there ? std::optional<std::int32_t>(7) : std::nullopt) << reports.all();
      store->set_int("coins", 9);
    }
    EXPECT_EQ(reports.lines.size(), c.damaged ? 1u : 0u) << reports.all();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path(written));
    EXPECT_EQ(raw_values(raw_open(target).get()).at("coins"), "9");
    // The store's other files lie beside the file the link leads to, none beside the link.
    EXPECT_TRUE(fs::exists(real / "progress.db.bak"));
    EXPECT_TRUE(fs::exists(real / "progress.db.lock"));
    EXPECT_EQ(files_starting(real, "progress.db.broken-").size(), c.damaged ? 1u : 0u);
    for (const auto& entry : fs::directory_iterator(links)) {
      EXPECT_TRUE(entry.path() == link || entry.path() == links / "middle.db") << entry.path();
    }
  }
}

// --- Where the store lives ------------------------------------------------------------------------

TEST(DefaultStorePath, FollowsXdgDataHomeWhenAbsolute) {
  const char* saved_xdg = std::getenv("XDG_DATA_HOME");
  const char* saved_home = std::getenv("HOME");
  const std::optional<std::string> xdg = saved_xdg ? std::optional<std::string>(saved_xdg) : std::nullopt;
  const std::optional<std::string> home = saved_home ? std::optional<std::string>(saved_home) : std::nullopt;

  ::setenv("HOME", "/home/player", 1);
  struct Case {
    const char* xdg;
    const char* expected;
  };
  for (const Case& c :
       {Case{"/data", "/data/boingy/progress.db"}, Case{"relative/data", "/home/player/.local/share/boingy/progress.db"},
        Case{"", "/home/player/.local/share/boingy/progress.db"},
        Case{nullptr, "/home/player/.local/share/boingy/progress.db"}}) {
    if (c.xdg != nullptr) {
      ::setenv("XDG_DATA_HOME", c.xdg, 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(default_store_path(), fs::path(c.expected)) << (c.xdg ? c.xdg : "unset");
  }

  if (xdg) ::setenv("XDG_DATA_HOME", xdg->c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
  if (home) ::setenv("HOME", home->c_str(), 1);
  else ::unsetenv("HOME");
}

}  // namespace
}  // namespace boingy
