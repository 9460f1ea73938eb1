// A save of the progress keeper on the real store against one raw SQLite transaction.
//
// BM_Save: the shipped scene's keeper (the ProgressKeeper on "MainCamera") runs on the SQLite
// preference store (platform/store.h) in a private temporary folder. Every iteration first gives
// the record's 27 saved values new numbers, so that SavePlayer writes all of them, then times
// SavePlayer and the store's commit: 27 upserts in one transaction, in WAL mode with
// synchronous=FULL, as the game saves.
//
// BM_RawTransaction: a database made beside it by hand with the same table (the same CREATE
// TABLE), the same journal and synchronous modes, and one transaction per iteration: BEGIN
// IMMEDIATE, the same 27 keys with the same values upserted through one statement prepared once,
// in the order the store writes them, COMMIT.
//
// BM_SaveOverRaw runs both in every iteration and reports their ratio; the goal is at most 1.2.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "keeper/progress_keeper.h"
#include "platform/store.h"
#include "progress/record/saved_keys.h"

namespace {

using namespace boingy;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<const SavedKey*> saved_rows() {
  std::vector<const SavedKey*> rows;
  for (const SavedKey& row : kSavedKeys) {
    if (row.in_full_save) rows.push_back(&row);
  }
  return rows;
}

// The keeper of the shipped scene on a real store.
struct KeeperOnStore {
  bench::TempDir dir;
  bench::Game game;
  std::unique_ptr<PrefStore> store;
  std::unique_ptr<Scene> scene;
  ProgressKeeper* keeper = nullptr;
  const Operation* save_player = nullptr;  // the keeper's SavePlayer, as a message runs it
  std::vector<const SavedKey*> rows = saved_rows();
  std::int32_t round = 0;

  KeeperOnStore() {
    store = PrefStore::open(dir.path() / "progress.db", [](const std::string& line) {
      std::fprintf(stderr, "store: %s\n", line.c_str());
      std::abort();
    });
    scene = game.load(*store);
    scene->run_frame(0.02);  // the keeper starts: it reads the record
    store->commit();
    keeper = static_cast<ProgressKeeper*>(bench::find_component(*scene, "CurrencySystem"));
    if (keeper == nullptr) std::abort();
    save_player = keeper->type().operation("SavePlayer");
    if (save_player == nullptr) std::abort();
    game.log.take();
  }

  // New values for all 27, so that none is skipped as unchanged.
  void change_values() {
    ++round;
    for (std::size_t i = 0; i < rows.size(); ++i) keeper->record.*(rows[i]->field) = round * 100 + static_cast<std::int32_t>(i);
  }

  double save() {
    const auto start = Clock::now();
    save_player->call(*keeper);
    const bool saved = store->commit();
    const double elapsed = seconds_since(start);
    if (!saved) std::abort();
    return elapsed;
  }
};

// The same transaction made by hand.
struct RawDatabase {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  std::vector<std::pair<std::string, std::int32_t>> values;  // in the store's order: by key

  explicit RawDatabase(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) std::abort();
    exec(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
        "value INTEGER NOT NULL CHECK(value BETWEEN -2147483648 AND 2147483647)) STRICT");
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert, nullptr) != SQLITE_OK) {
      std::abort();
    }
    for (const SavedKey* row : saved_rows()) values.emplace_back(row->key, 0);
    std::sort(values.begin(), values.end());
  }
  ~RawDatabase() {
    sqlite3_finalize(upsert);
    sqlite3_close_v2(db);
  }

  void exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
      std::abort();
    }
  }

  // The values the keeper has now.
  void take_values(const ProgressKeeper& keeper) {
    for (auto& [key, value] : values) {
      for (const SavedKey& row : kSavedKeys) {
        if (key == row.key) value = keeper.record.*row.field;
      }
    }
  }

  double transaction() {
    const auto start = Clock::now();
    exec("BEGIN IMMEDIATE");
    for (const auto& [key, value] : values) {
      sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(upsert, 2, value);
      if (sqlite3_step(upsert) != SQLITE_DONE) std::abort();
      sqlite3_reset(upsert);
    }
    exec("COMMIT");
    return seconds_since(start);
  }
};

void BM_Save(benchmark::State& state) {
  KeeperOnStore k;
  for (auto _ : state) {
    k.change_values();
    state.SetIterationTime(k.save());
  }
  state.counters["values"] = static_cast<double>(k.rows.size());
}

void BM_RawTransaction(benchmark::State& state) {
  KeeperOnStore k;  // for the values and the folder
  RawDatabase raw(k.dir.path() / "raw.db");
  for (auto _ : state) {
    k.change_values();
    raw.take_values(*k.keeper);
    state.SetIterationTime(raw.transaction());
  }
  state.counters["values"] = static_cast<double>(raw.values.size());
}

// Both in turn in every iteration, on the same file system, so drifts touch both alike.
void BM_SaveOverRaw(benchmark::State& state) {
  KeeperOnStore k;
  RawDatabase raw(k.dir.path() / "raw.db");
  double saves = 0, transactions = 0;
  for (auto _ : state) {
    k.change_values();
    raw.take_values(*k.keeper);
    const double s = k.save();
    const double t = raw.transaction();
    saves += s;
    transactions += t;
    state.SetIterationTime(s);
  }
  bench::report_pair(state, "save_us", saves, "raw_us", transactions);
}

BENCHMARK(BM_Save)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawTransaction)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveOverRaw)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
