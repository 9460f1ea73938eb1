#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file_lock.h"
#include "scene/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace boingy {

// Owning handles of SQLite's objects: each closes its object once, however its owner ends.
struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
struct SqliteFinalizer {
  void operator()(sqlite3_stmt* stmt) const;
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// The store cannot be opened at all (for example its folder cannot be created).
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the store journals its commits. WAL appends each commit to a -wal file beside the store; a
// rollback journal (deleted after each commit) leaves the store one self-contained file between
// commits, which is what a platform that copies the file elsewhere after each commit wants.
// Memory is for such a platform whose file lives in memory itself (the web's, copied to the
// browser's storage): the journal is held in memory and the file kept locked from open to close,
// so a commit creates, checks and deletes no file, and no other connection reads the file
// meanwhile. Between commits it too is one self-contained file, in the same format.
enum class StoreJournal { Wal, Rollback, Memory };

struct StoreOptions {
  StoreJournal journal = StoreJournal::Wal;
  // Called after each commit that wrote something, close()'s last one included.
  std::function<void()> after_commit;
  // The writing that an open does left to finish_opening(), for a start that must not wait for it
  // (each syncs the disk): the backup of a good open, and, where no store exists yet (nor a backup,
  // nor anything else), the making of the empty one, which commit() and close() also do first.
  bool finish_later = false;
};

// Another running game holds the store: it is never opened twice at once.
class StoreInUse : public StoreError {
 public:
  using StoreError::StoreError;
};

// The preference store: one SQLite file holding a table of key to 32-bit signed integer, in WAL
// mode. All keys are read into memory at open; reads are served from memory and writes go to
// memory at once and wait for commit(), which writes them in one transaction, so a save is
// all-or-nothing and a crash loses at most the writes since the last commit.
//
// At open the file is checked (PRAGMA integrity_check, the table's shape, every value a 32-bit
// integer). A file that is not a valid store is never overwritten: it is moved aside, the backup
// made at the last good open is restored (or a fresh store is begun when there is none), and the
// reporter is told. After every good open a fresh backup is written beside the store, at once or,
// with StoreOptions::finish_later, by finish_opening(); until then the last one stays as it was.
//
// One process at a time owns a store: open() takes an OS lock on "<path>.lock" before it reads or
// renames anything, and one on the store file itself (the same under every hard link's name), and
// the store holds both until it is destroyed. Two games on one store would each
// write their own balance over the other's; a second open throws StoreInUse instead.
class PrefStore final : public Store {
 public:
  // Receives one line for each thing the player must be told (a store set aside, a failed commit).
  using Reporter = std::function<void(const std::string&)>;

  // Opens the store at `path`, creating it and its folder when absent. A symbolic link is followed
  // to the file it leads to (created when absent, in a folder that must exist), and that file's
  // folder holds the lock, the backup and whatever is set aside: the link stays a link. Throws
  // StoreInUse when another open store holds it, StoreError when no usable store can be had,
  // among others when the path, or a file beside it, is not a regular file (a folder, a FIFO, a
  // socket, a device): such a path is left exactly as it was.
  static std::unique_ptr<PrefStore> open(const std::filesystem::path& path, Reporter report, StoreOptions options = {});
  ~PrefStore() override;  // close()s, and reports what close() could not save

  // One connection has one owner: a copy would close it twice. A store moved from holds nothing
  // and commits nothing; one assigned to commits its own pending writes first, as if destroyed.
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;
  PrefStore(PrefStore&& other) noexcept = default;
  PrefStore& operator=(PrefStore&& other) noexcept;

  std::int32_t get_int(std::string_view key, std::int32_t fallback) const override;
  void set_int(std::string_view key, std::int32_t value) override;

  // The value held for `key`, pending writes included.
  std::optional<std::int32_t> find(std::string_view key) const;
  bool has_pending() const { return !pending_.empty(); }

  // Writes the pending values in one transaction, waiting a fifth of a second at most for another
  // program's lock. On failure they stay pending, held in memory to be retried by the next commit,
  // and the failure is reported. Returns whether nothing is left pending.
  bool commit();

  // The last commit, at quit: waits `wait` at most (a few seconds unless told) for another
  // program's lock, then closes the store and releases it. Returns, when something could not be written, one line that says so
  // plainly: "PATH: progress could not be saved: N values were not written and are lost (...)".
  // The store takes no writes after it.
  // The last commit may wait longer than a frame's for another program's lock: what it fails to
  // write is lost.
  static constexpr std::chrono::milliseconds kQuitWait{3000};
  std::optional<std::string> close(std::chrono::milliseconds wait = kQuitWait);

  // Does what StoreOptions::finish_later left owed: makes the store file that did not exist, then
  // writes the backup of the store as it now stands. Reports a failure (what failed stays owed,
  // to the next call); does nothing when nothing is owed (a store whose folder cannot be changed
  // owes no backup).
  void finish_opening();
  bool opening_owed() const { return backup_owed_ || make_later_ != nullptr; }

  const std::filesystem::path& path() const { return path_; }
  // Whether `path`, by whatever name, is the store file or one of the files the store keeps
  // beside it (its journals, backup and lock): a file nothing else may write over.
  bool holds_file(const std::filesystem::path& path) const;

 private:
  PrefStore(std::filesystem::path path, FileLock lock, FileLock file_lock, SqliteDb db, Reporter report,
            std::function<void()> after_commit);
  // Writes pending_ in one transaction; returns the failure, if any, with nothing written.
  std::optional<std::string> write_pending();
  // Makes the store that make_later_ owes: an empty one, opened as open() opens one. Throws.
  void make_now();
  void swap(PrefStore& other) noexcept;

  // First, so released last, once the connection is closed. Closing the store file's descriptor
  // while the connection is open would drop the connection's own locks on it.
  FileLock lock_;
  FileLock file_lock_;
  std::filesystem::path path_;
  SqliteDb db_;
  // The upsert every commit runs, prepared at the first commit and kept: preparing it costs more
  // than writing a save's values. Declared after db_, so finalized before it is closed.
  SqliteStatement upsert_;
  Reporter report_;
  std::function<void()> after_commit_;
  std::map<std::string, std::int32_t, std::less<>> values_;
  // The writes since the last commit; the keys are views of values_'s. Moving or swapping a map
  // moves no node, so the views stay good when the store is moved.
  std::map<std::string_view, std::int32_t> pending_;
  // The last failed commit's reason, so that a failure repeating every frame is reported once.
  std::string last_failure_;
  // Where no store existed (StoreOptions::finish_later): the journal of the one still to make.
  // Null once it is made; a store moved from owes nothing.
  std::unique_ptr<StoreJournal> make_later_;
  // The backup of this open, not yet written (StoreOptions::finish_later), and how it is made.
  bool backup_owed_ = false;
  bool backup_quietly_ = false;  // a store only read: its backup's failure is not told
  bool backup_in_rollback_mode_ = false;
};

// $XDG_DATA_HOME/boingy/progress.db, or ~/.local/share/boingy/progress.db when XDG_DATA_HOME is
// unset or not absolute.
std::filesystem::path default_store_path();

}  // namespace boingy
