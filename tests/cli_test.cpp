// The command line as a person meets it: check, usage errors, a store kept between runs.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "boingy_process.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy::testing_support;

// Drives the built executable from outside and judges it by its exit code, stdout, stderr and the
// files it leaves behind. Each test has its own temporary folder, where scenes, scripts, stores
// and captured output live together until the folder is removed. Most tests run the program to its
// end in one call; those that need it running in the background start it under a tag, signal or
// watch it, and then wait for it so that the child is reaped. The later tests first make a store
// with 100 coins, then hold it locked through a second SQLite connection to see how a game ends
// when it cannot save.
class Cli : public testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir("boingy-cli"); }
  void TearDown() override { fs::remove_all(dir_); }
  // Returns the full path, so a call can stand directly inside an argument list.
  fs::path file(const std::string& name, const std::string& text) {
    write_file(dir_ / name, text);
    return dir_ / name;
  }
  // Blocks until the program ends. The output files carry no tag and are truncated at each start,
  // so the outcome holds this run's text alone; a process running at the same time needs a tag of
  // its own.
  Outcome boingy(const std::vector<std::string>& args) { return run_boingy(args, dir_); }
  fs::path dir_;
};

// The component sets Pop and leaves out AllC, so the warning must name AllC and must not mention
// Pop. A warning goes to stdout and leaves the exit code at 0.
TEST_F(Cli, CheckWarnsOncePerEmptyObjectFieldAndAcceptsTheScene) {
  const fs::path scene = file("s.json", R"({"objects": [
    {"name": "MainCamera", "components": [{"type": "CurrencySystem", "fields": {"Pop": "Label"}}]},
    {"name": "Label", "text": {"value": ""}}]})");
  const Outcome o = boingy({"check", scene.string()});
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find("warning: " + scene.string() +
                       ": objects[0].components[0].fields.AllC: the field \"AllC\" of "
                       "CurrencySystem on \"MainCamera\" is empty"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(o.out.find("fields.Pop"), std::string::npos) << o.out;
}

// The two mistakes sit in different objects, so finding both messages shows that the check goes on
// after the first problem.
TEST_F(Cli, CheckRejectsABadSceneWithEveryProblem) {
  const fs::path scene = file("bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}, {"name": 3}]})");
  const Outcome o = boingy({"check", scene.string()});
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_NE(o.err.find(scene.string() + ": objects[0].components[0].type: unknown component \"Nope\""), std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find(scene.string() + ": objects[1].name: expected a string, found an integer"), std::string::npos) << o.err;
}

TEST_F(Cli, FilesThatAreNotTextOrNotThereAreReportedNotCrashedOn) {
  // The bytes FF and FE cannot occur in UTF-8, so the name is not valid text although the JSON
  // around it is well formed.
  const fs::path utf8 = file("utf8.json", std::string("{\"objects\": [{\"name\": \"A\xff\xfe\"}]}"));
  // The length is given because the text holds a NUL: 13 characters before it, the NUL itself and
  // two brackets make 16. Without the length the string would end at the NUL and test a merely
  // cut-off file.
  const fs::path nul = file("nul.json", std::string("{\"objects\": [\0]}", 16));
  // The last entry is the test's own folder: a path that exists but cannot be read as a scene.
  for (const fs::path& scene : {utf8, nul, dir_ / "missing.json", dir_}) {
    const Outcome o = boingy({"check", scene.string()});
    EXPECT_EQ(o.exit_code, 2) << scene;
    EXPECT_NE(o.err.find(scene.string() + ": "), std::string::npos) << o.err;
  }
}

TEST_F(Cli, UsageErrorsExitTwoWithTheUsage) {
  // Covers unknown commands and flags, options with no value, and frame counts that are zero,
  // negative, empty, not a number, or too large for a 32-bit int (99999999999 against 2147483647).
  for (const auto& args : std::vector<std::vector<std::string>>{{"fly"},
                                                                {"--help", "play"},
                                                                {"--version", "x"},
                                                                {"-x"},
                                                                {"--frames", "0"},
                                                                {"check"},
                                                                {"run", "--scene", "x.json"},
                                                                {"run", "--scene"},
                                                                {"run", "--colour", "red"},
                                                                {"play", "--frames", "0"},
                                                                {"play", "--frames", "-1"},
                                                                {"play", "--frames", "two"},
                                                                {"play", "--frames", ""},
                                                                {"play", "--frames", "99999999999"},
                                                                {"run", "--frames", "1"}}) {
    const Outcome o = boingy(args);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_NE(o.err.find("usage:"), std::string::npos) << o.err;
  }
}

TEST_F(Cli, HelpAndVersionGoToStdoutAndExitZero) {
  for (const std::string flag : {"--help", "-h"}) {
    const Outcome o = boingy({flag});
    EXPECT_EQ(o.exit_code, 0) << flag;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("usage:\n  boingy [play]"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("--version"), std::string::npos) << o.out;
  }
  const Outcome v = boingy({"--version"});
  EXPECT_EQ(v.exit_code, 0);
  // rfind with position 0 can match only at the start, so this is a "starts with" check. It stops
  // after "(commit " because what follows differs from build to build.
  EXPECT_EQ(v.out.rfind("boingy " BOINGY_PROJECT_VERSION " (commit ", 0), 0u) << v.out;
  EXPECT_EQ(v.out.back(), '\n');
}

#if BOINGY_HAS_FRONTEND
// SDL's drivers that show nothing must not stand in for a display the player does not have: the
// game says so and exits 1, with a command or without one.
TEST_F(Cli, WithoutADisplayPlaySaysSoAndExitsOne) {
  const fs::path scene = fs::path(BOINGY_SOURCE_DIR) / "tests/scenes/keeper.json";
  for (const auto& args :
       std::vector<std::vector<std::string>>{{}, {"play", "--scene", scene.string()}, {"--scene", scene.string()}}) {
    // start_boingy puts these settings ahead of the inherited environment, so a lookup that takes
    // the first match sees the empty display names. The XDG folders point into the test's folder,
    // to keep the run away from the data of whoever runs the tests.
    const Started s =
        start_boingy(args, dir_, {}, "-nodisplay",
                     {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
                      "XDG_DATA_HOME=" + (dir_ / "data").string(), "XDG_CONFIG_HOME=" + (dir_ / "config").string()});
    const Outcome o = finish_boingy(s);
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_NE(o.err.find("boingy play: no display to open the window on"), std::string::npos) << o.err;
  }
}
#endif

TEST_F(Cli, AStoreGivenWithStoreKeepsProgressBetweenRuns) {
  const fs::path scene = fs::path(BOINGY_SOURCE_DIR) / "tests/scenes/keeper.json";
  // The test never creates the "data" folder, so the first run has to make it for the store to
  // exist at all.
  const fs::path store = dir_ / "data" / "progress.db";
  const fs::path earn = file("earn.json", R"([{"frames": 1}, {"send": "MainCamera", "message": "Floor9Coins"},
                                             {"send": "MainCamera", "message": "SavePlayer"}])");
  // This script only reads: the 15 coins it dumps can come from nowhere but the store the first
  // run left.
  const fs::path look = file("look.json", R"([{"frames": 1}, {"dump": ["@CurrencySystem.coins"]}])");
  ASSERT_EQ(boingy({"run", "--scene", scene.string(), "--script", earn.string(), "--store", store.string()}).exit_code, 0);
  const Outcome o = boingy({"run", "--scene", scene.string(), "--script", look.string(), "--store", store.string()});
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.out, "{\"@CurrencySystem.coins\":15}\n");
  EXPECT_TRUE(fs::exists(store.string() + ".bak"));
}

// Polls until `ready` holds, for at most a minute (a sanitizer build starts slowly on a busy machine).
template <typename Ready>
bool wait_until(Ready ready) {
  // 600 rounds of 100 ms make the minute; time spent inside `ready` comes on top. The condition is
  // tested before each sleep, so one that already holds returns at once.
  for (int i = 0; i < 600; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Counts newlines, so a message without a final newline counts as no line. A result of 1 means one
// complete line.
std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A game a test starts that does not end within its time limit is killed, and the test fails
// saying so, instead of holding up the whole suite.
TEST_F(Cli, AGameThatOutlivesItsTimeLimitIsKilledAndItsTestFails) {
  // Static: the statement a failure is expected of may not name local variables.
  static std::vector<std::string> args;
  static fs::path dir;
  static Outcome outcome;
  const fs::path scene = fs::path(BOINGY_SOURCE_DIR) / "tests/scenes/keeper.json";
  args = {"run", "--scene", scene.string(), "--script", file("forever.json", R"([{"frames": 10000000}])").string()};
  // Copied because the statement in the macro below cannot use the fixture's members either.
  dir = dir_;
  // Passes only if the statement raises exactly one non-fatal failure containing this text. That
  // is the ADD_FAILURE in finish_boingy, which is caught here instead of failing this test.
  EXPECT_NONFATAL_FAILURE(outcome = run_boingy(args, dir, {}, std::chrono::seconds(1)), "did not end within 1 s and was killed");
  EXPECT_TRUE(outcome.timed_out);
  // SIGKILL is 9, so the code is 137: finish_boingy adds 128 to the signal that ended the child.
  EXPECT_EQ(outcome.exit_code, 128 + SIGKILL);
}

TEST_F(Cli, ASecondGameOnAStoreInUseExitsOneAtOnceSayingSo) {
  const fs::path scene = fs::path(BOINGY_SOURCE_DIR) / "tests/scenes/keeper.json";
  const fs::path store = dir_ / "progress.db";
  const fs::path forever = file("forever.json", R"([{"frames": 10000000}])");
  const fs::path earn = file("earn.json", R"([{"call": "MainCamera.CurrencySystem.onehundredinappPurchase"}])");
  // Runs in the background with enough frames to outlast the games below. The tag keeps its output
  // files from being truncated by their runs, which use the untagged names.
  const Started first = start_boingy({"run", "--scene", scene.string(), "--script", forever.string(), "--store", store.string()},
                                     dir_, {}, "-first");
  // The backup is written once the first game holds the store.
  ASSERT_TRUE(wait_until([&] { return fs::exists(store.string() + ".bak"); }));

  const std::vector<std::vector<std::string>> second_games = {
      {"run", "--scene", scene.string(), "--script", earn.string(), "--store", store.string()},
      {"play", "--scene", scene.string(), "--store", store.string()},
  };
  for (const auto& args : second_games) {
    SCOPED_TRACE(args[0]);
    const Outcome o = boingy(args);
    if (args[0] == "play" && o.err.find("has no window") != std::string::npos) continue;  // a build without one
    EXPECT_EQ(o.exit_code, 1) << o.err;
    EXPECT_EQ(line_count(o.err), 1u) << o.err;
    EXPECT_NE(o.err.find(store.string() + " is in use by another running game"), std::string::npos) << o.err;
  }
  ::kill(first.pid, SIGKILL);
  // Reaps the killed game before the folder is searched, so nothing is still writing there.
  finish_boingy(first);
  // The first game's store is still the one it had: nothing was set aside or restored over it.
  EXPECT_TRUE(std::none_of(fs::directory_iterator(dir_), fs::directory_iterator(), [](const fs::directory_entry& e) {
    return e.path().filename().string().find(".broken-") != std::string::npos;
  }));
}

TEST_F(Cli, AStorePathThatIsNotAFileStopsTheGameWithOneLineAndIsLeftAsItIs) {
  const fs::path scene = fs::path(BOINGY_SOURCE_DIR) / "tests/scenes/keeper.json";
  const fs::path script = file("look.json", R"([{"frames": 1}])");
  const fs::path fifo = dir_ / "pipe.db", folder = dir_ / "folder.db";
  // Opening a FIFO for reading normally waits for a writer, so a game that opened the path without
  // looking at its kind first could hang until the time limit.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  for (const auto& [store, kind] : {std::pair{fifo, "a FIFO (named pipe)"}, std::pair{folder, "a folder"}}) {
    for (const std::string command : {"run", "play"}) {
      SCOPED_TRACE(store.string() + ", " + command);
      std::vector<std::string> args = {command, "--scene", scene.string(), "--store", store.string()};
      // Position 3 is just after the scene's path, giving `run --scene S --script F --store P`.
      // Only `run` is given a script.
      if (command == "run") args.insert(args.begin() + 3, {"--script", script.string()});
      const Outcome o = boingy(args);
      if (command == "play" && o.err.find("has no window") != std::string::npos) continue;
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_EQ(line_count(o.err), 1u) << o.err;
      EXPECT_NE(o.err.find(store.string() + " is " + kind + ", not a file"), std::string::npos) << o.err;
    }
  }
  struct stat info {};
  // lstat looks at the path itself, so this proves the FIFO was not replaced, not even by a link
  // to one.
  EXPECT_TRUE(::lstat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
  EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder));
  // A refused path must not leave a lock file beside it either.
  EXPECT_FALSE(fs::exists(fifo.string() + ".lock") || fs::exists(folder.string() + ".lock"));
}

// Another program holding a store's write lock (as the sqlite3 tool in BEGIN EXCLUSIVE would) until
// release() or the end.
class ForeignLock {
 public:
  // Waits up to five seconds for whoever still holds the store. Success shows only in locked(),
  // which a test must check first: without the lock the game would simply save, and the test would
  // prove nothing.
  explicit ForeignLock(const fs::path& store) {
    sqlite3_open(store.c_str(), &db_);
    sqlite3_busy_timeout(db_, 5000);
    locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~ForeignLock() {
    release();
    sqlite3_close(db_);
  }
  bool locked() const { return locked_; }
  // Can be called again without effect, since the flag lets ROLLBACK run once; the destructor
  // relies on this. The flag is a plain bool, so a thread that calls this must be joined before
  // the object is used elsewhere.
  void release() {
    if (locked_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    locked_ = false;
  }
  // Reads what is committed in the store, through this same connection. A missing row, or a query
  // that cannot be prepared, gives "none" and not a number.
  std::string coins() {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = 'Coins'", -1, &stmt, nullptr);
    std::string out = sqlite3_step(stmt) == SQLITE_ROW ? std::to_string(sqlite3_column_int(stmt, 0)) : "none";
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

class CliLockedStore : public Cli {
 protected:
  // The base set-up comes first because the store's path is built from dir_. The run that writes
  // the 100 coins has ended by the time this returns, so a test can take the lock straight away.
  void SetUp() override {
    Cli::SetUp();
    store_ = dir_ / "progress.db";
    const fs::path made = file("make.json", R"([{"prefs": {"Coins": 100}}])");
    ASSERT_EQ(boingy({"run", "--scene", scene_.string(), "--script", made.string(), "--store", store_.string()}).exit_code, 0);
  }
  // Only writes the script and returns the arguments; the test starts the game once the lock is
  // held. The purchase adds 500 coins to the stored 100, hence the 600 the tests look for.
  std::vector<std::string> pack_run() {
    const fs::path pack = file("pack.json", R"([{"call": "MainCamera.CurrencySystem.onehundredinappPurchase"}])");
    return {"run", "--scene", scene_.string(), "--script", pack.string(), "--store", store_.string()};
  }
  const fs::path scene_ = fs::path(BOINGY_SOURCE_DIR) / "tests/scenes/keeper.json";
  fs::path store_;
};

TEST_F(CliLockedStore, ARunWhoseLastSaveFailsExitsOneSayingWhatIsLost) {
  ForeignLock other(store_);
  ASSERT_TRUE(other.locked());
  const Outcome o = boingy(pack_run());
  EXPECT_EQ(o.exit_code, 1) << o.err;
  // Two messages are expected: this one when a save fails while the game can still try again, and
  // the next when the last try has failed and the value is given up.
  EXPECT_NE(o.err.find("held in memory and saving will be retried"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("boingy run: " + store_.string() +
                       ": progress could not be saved: 1 value was not written and is lost (Coins = 600)"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.err.find("is kept"), std::string::npos) << o.err;
  other.release();
  // The store still has the value from before the run, so the failed save changed nothing on disk.
  EXPECT_EQ(other.coins(), "100");
}

// The lock goes after one second, so the game passes only if its last save keeps trying for longer
// than that.
TEST_F(CliLockedStore, ALockReleasedDuringTheQuitsWaitLosesNothing) {
  ForeignLock other(store_);
  ASSERT_TRUE(other.locked());
  std::thread releaser([&other] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    other.release();
  });
  const Outcome o = boingy(pack_run());
  // Joined before coins() is called, so the lock is released and no other thread is using the
  // connection.
  releaser.join();
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(other.coins(), "600");
}

#if BOINGY_HAS_FRONTEND
TEST_F(CliLockedStore, APlayWhoseLastSaveFailsExitsOneSayingWhatIsLost) {
  // The keeper's scene with a hero who falls into a coin at once: the game writes with no input.
  nlohmann::json scene = nlohmann::json::parse(read_file(scene_));
  // The hero's box reaches from y = 0.75 to 1.25. The coin below gives no position, so around the
  // origin its 2 by 2 trigger reaches up to y = 1, and the two overlap from the start.
  scene["objects"].push_back(
      {{"name", "Hero"}, {"position", {0, 1}}, {"body", {{"type", "dynamic"}}}, {"collider", {{"box", {0.5, 0.5}}}}});
  scene["objects"].push_back({{"name", "FirstCoin"},
                              {"collider", {{"box", {2, 2}}, {"trigger", true}}},
                              {"components", {{{"type", "CoinCollect"}, {"fields", {{"Coin", "FirstCoin"}}}}}}});
  const fs::path coin_scene = file("coin.json", scene.dump());
  ForeignLock other(store_);
  ASSERT_TRUE(other.locked());
  const Started play = start_boingy({"play", "--scene", coin_scene.string(), "--store", store_.string()}, dir_, {}, "-play",
                                    {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
  // The result is kept and asserted only after the game has been stopped and the thread joined.
  // Returning here would leave the child running and the store locked.
  const bool failed_in_play = wait_until([&] {
    const std::string err = read_file(play.err);
    return err.find("could not be saved") != std::string::npos;
  });
  // SIGTERM is answered within a second: the last save waits only a moment for the lock, which is
  // released long after that (a game that waited the few seconds of a quit would save then).
  ::kill(play.pid, SIGTERM);
  std::thread releaser([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    other.release();
  });
  const Outcome o = finish_boingy(play);
  releaser.join();
  ASSERT_TRUE(failed_in_play) << o.err;
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_NE(o.err.find("boingy play: " + store_.string() + ": progress could not be saved: "), std::string::npos) << o.err;
  // The stored 100 plus the one coin the hero touched.
  EXPECT_NE(o.err.find("Coins = 101"), std::string::npos) << o.err;
  // Does nothing if the thread has already released the lock, which the join above guarantees.
  other.release();
  EXPECT_EQ(other.coins(), "100");
}
#else
// Without a window, `play` must fail with exit code 1, not the 2 of a usage error, and point to
// the command that does work in this build.
TEST_F(Cli, APlayInTheHeadlessBuildSaysThereIsNoWindowAndHowToRunInstead) {
  const Outcome o = boingy({"play", "--frames", "1"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(o.err.find("this build has no window"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("boingy run --scene"), std::string::npos) << o.err;
}
#endif

}  // namespace
