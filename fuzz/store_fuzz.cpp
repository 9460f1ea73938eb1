// PrefStore::open on a file holding any bytes. It may refuse with a StoreError; otherwise the store
// it returns must take a write and commit it. An input of odd length also gets a sound backup
// beside it, so that both the restore and the fresh-start paths are walked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <sqlite3.h>

#include "fuzz_file.h"
#include "platform/store.h"

namespace {

// A sound store holding one key, made once per process by SQLite itself.
const std::string& sound_backup() {
  static const std::string bytes = [] {
    const auto& scratch = boingy_fuzz::Scratch::get();
    const auto path = scratch.folder() / "seed.db";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    const char* sql =
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
        "value INTEGER NOT NULL CHECK(value BETWEEN -2147483648 AND 2147483647)) STRICT;"
        "INSERT INTO prefs VALUES('Coins', 1234);";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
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
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& backup = sound_backup();
  const auto& scratch = boingy_fuzz::Scratch::get();
  const auto path = scratch.write("progress.db", data, size);
  if (size % 2 == 1) {
    scratch.write("progress.db.bak", reinterpret_cast<const std::uint8_t*>(backup.data()), backup.size());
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
