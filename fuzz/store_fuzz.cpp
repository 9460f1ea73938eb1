// PrefStore::open on a file holding any bytes. It may refuse with a StoreError; otherwise the store
// it returns must take a write and commit it. An input of odd length also gets a sound backup
// beside it, so that both the restore and the fresh-start paths are walked. An input that begins as
// a write-ahead log does (its magic number) is instead the -wal file beside a sound store in WAL
// mode, which SQLite reads at the open: the log a killed game leaves behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <sqlite3.h>

#include "fuzz_file.h"
#include "platform/store.h"

namespace {

// A sound store holding one key, made by SQLite itself: in WAL mode (its header says so, its log
// checkpointed away at the close) or not.
std::string make_sound_store(bool wal) {
  const auto& scratch = boingy_fuzz::Scratch::get();
  const auto path = scratch.folder() / "seed.db";
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  const std::string sql = std::string(wal ? "PRAGMA journal_mode=WAL;" : "") +
                          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
                          "value INTEGER NOT NULL CHECK(value BETWEEN -2147483648 AND 2147483647)) STRICT;"
                          "INSERT INTO prefs VALUES('Coins', 1234);";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  sqlite3_close(db);
  std::string out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
  }
  scratch.clear();
  if (out.empty()) std::abort();
  return out;
}

const std::string& sound_backup() {
  static const std::string bytes = make_sound_store(false);
  return bytes;
}

const std::string& sound_wal_store() {
  static const std::string bytes = make_sound_store(true);
  return bytes;
}

// The first four bytes of a write-ahead log, big-endian: 0x377f0682 or 0x377f0683.
bool starts_as_wal(const std::uint8_t* data, std::size_t size) {
  return size >= 4 && data[0] == 0x37 && data[1] == 0x7f && data[2] == 0x06 && (data[3] == 0x82 || data[3] == 0x83);
}

void write_string(const char* name, const std::string& bytes) {
  boingy_fuzz::Scratch::get().write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Made before anything of this input is written: making them empties the folder.
  const std::string& backup = sound_backup();
  const std::string& wal_store = sound_wal_store();
  const auto& scratch = boingy_fuzz::Scratch::get();
  const auto path = scratch.folder() / "progress.db";
  if (starts_as_wal(data, size)) {
    write_string("progress.db", wal_store);
    scratch.write("progress.db-wal", data, size);
  } else {
    scratch.write("progress.db", data, size);
    if (size % 2 == 1) write_string("progress.db.bak", backup);
  }
  try {
    std::unique_ptr<boingy::PrefStore> store = boingy::PrefStore::open(path, [](const std::string&) {});
    const std::int32_t coins = store->get_int("Coins", 0);
    store->set_int("Coins", coins == INT32_MAX ? 0 : coins + 1);
    store->commit();
  } catch (const boingy::StoreError&) {
  }
  scratch.clear();
  return 0;
}
