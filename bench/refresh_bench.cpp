// The cost of the progress keeper's shop refresh against the shown flags it sets.
//
// The keeper is the fully wired test scene (tests/scenes/keeper.json) with every skin owned, both
// size upgrades at one, the castle bought and the date inside an offer window, so every rule of
// the refresh that can act does. One frame runs first; then the keeper's update() is called
// directly, which leaves out the frame loop, the physics step and the engine's error guard around
// each callback: the figure is the refresh alone.
//
// BM_Refresh: one refresh. BM_SetFlags: the same number of show and hide calls, on the same
// objects with the same flags, made straight on the objects. BM_RefreshOverSetFlags runs both in
// every iteration and reports their ratio; the goal is at most 3. BM_RefreshSystemClock is one
// refresh reading the device's clock, for comparison: the three date readings are the clock's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/game_components.h"
#include "engine/log.h"
#include "engine/memory_store.h"
#include "engine/scene.h"
#include "engine/scene_loader.h"
#include "keeper/progress_keeper.h"
#include "platform/calendar.h"
#include "progress/record/saved_keys.h"
#include "scene/browser.h"
#include "scene/settings.h"
#include "shop/refresh_rules.h"

namespace {

using boingy::Object;
using boingy::ProgressKeeper;

constexpr double kFrameTime = 0.02;
constexpr int kRounds = 1000;

class FixedCalendar final : public boingy::Calendar {
 public:
  boingy::Date today() const override { return {2020, 4, 6}; }
};

class NoBrowser final : public boingy::Browser {
 public:
  void open(std::string_view) override {}
};

struct Keeper {
  boingy::Registry registry;
  boingy::MemoryStore store;
  NoBrowser browser;
  boingy::Settings settings;
  boingy::Log log;
  std::unique_ptr<boingy::Scene> scene;
  ProgressKeeper* keeper = nullptr;

  explicit Keeper(const boingy::Calendar& calendar) {
    boingy::register_game_components(registry);
    // Everything owned: the refresh then shows or hides a button for every skin.
    for (const boingy::SavedKey& row : boingy::kSavedKeys) store.set_int(row.key, 1);
    store.set_int("Coins", 5000);
    scene = boingy::load_scene(std::filesystem::path(BOINGY_SOURCE_DIR) / "tests/scenes/keeper.json", registry,
                               {store, calendar, browser, settings}, log);
    scene->run_frame(kFrameTime);
    for (const auto& object : scene->objects()) {
      for (boingy::Component* c : object->components()) {
        if (c->type().name() == "CurrencySystem") keeper = static_cast<ProgressKeeper*>(c);
      }
    }
    if (keeper == nullptr || !log.take().empty()) std::abort();
  }
};

// Every show and hide one refresh makes in the bench's state, in its order: castle bought, one
// upgrade each way at normal size, 6 April 2020, every skin owned, the covers worn as the scene
// starts them.
std::vector<std::pair<Object*, bool>> refresh_flags(const ProgressKeeper& k) {
  namespace r = boingy::refresh;
  const auto& castle = k.size_and_castle;
  const auto& offers = k.offers;
  const auto& wardrobe = k.wardrobe;
  std::vector<std::pair<Object*, bool>> flags{{castle.BuyCastleThemeButton.get(), false},
                                              {castle.EnterCastleThemeButton.get(), true},
                                              {castle.PlusSign.get(), true},
                                              {castle.MinusSign.get(), true},
                                              {castle.Imm1.get(), false},
                                              {castle.Iml1.get(), false},
                                              {k.dated_offers.im2a.get(), true}};
  for (std::size_t i = 0; i < r::kFirstBundle.size(); ++i) flags.emplace_back(offers.BuyDay13to20.get(), false);
  for (std::size_t i = 0; i < r::kSecondBundleTakenBy.size(); ++i) flags.emplace_back(offers.BuyDay21to33.get(), false);
  for (const r::SkinWithOffer& row : r::kFirstSkins) {
    flags.emplace_back((offers.*row.buy_button).get(), false);
    flags.emplace_back((wardrobe.*row.skin.switch_button).get(), true);
    if ((wardrobe.*row.skin.cover)->shown()) flags.emplace_back((wardrobe.*row.skin.switch_button).get(), false);
  }
  for (const boingy::Skin& skin : r::kOtherSkins) {
    flags.emplace_back((wardrobe.*skin.switch_button).get(), true);
    if ((wardrobe.*skin.cover)->shown()) {
      flags.emplace_back((wardrobe.*skin.switch_button).get(), false);
      flags.emplace_back(wardrobe.switchBoingyButton.get(), true);
    }
  }
  for (const r::OwnedOffer& row : r::kOwnedOffers) flags.emplace_back((offers.*row.buy_button).get(), false);
  return flags;
}

void set_flags(const std::vector<std::pair<Object*, bool>>& flags) {
  for (const auto& [object, shown] : flags) object->set_shown(shown);
  benchmark::ClobberMemory();
}

void refresh(ProgressKeeper& keeper) {
  keeper.update();
  benchmark::ClobberMemory();
}

void BM_Refresh(benchmark::State& state) {
  FixedCalendar calendar;
  Keeper k(calendar);
  for (auto _ : state) refresh(*k.keeper);
  state.counters["flags"] = static_cast<double>(refresh_flags(*k.keeper).size());
}

void BM_SetFlags(benchmark::State& state) {
  FixedCalendar calendar;
  Keeper k(calendar);
  const auto flags = refresh_flags(*k.keeper);
  for (auto _ : state) set_flags(flags);
  state.counters["flags"] = static_cast<double>(flags.size());
}

void BM_RefreshSystemClock(benchmark::State& state) {
  boingy::SystemCalendar calendar;
  Keeper k(calendar);
  for (auto _ : state) refresh(*k.keeper);
}

using Clock = std::chrono::steady_clock;

// Both in turn in every iteration, so drifts of the machine touch both alike.
void BM_RefreshOverSetFlags(benchmark::State& state) {
  FixedCalendar calendar;
  Keeper k(calendar);
  const auto flags = refresh_flags(*k.keeper);
  double refresh_seconds = 0;
  double flag_seconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) refresh(*k.keeper);
    refresh_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    for (int i = 0; i < kRounds; ++i) set_flags(flags);
    flag_seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double rounds = static_cast<double>(state.iterations()) * kRounds;
  state.counters["refresh_ns"] = refresh_seconds / rounds * 1e9;
  state.counters["set_flags_ns"] = flag_seconds / rounds * 1e9;
  state.counters["ratio"] = refresh_seconds / flag_seconds;
  if (!k.log.take().empty()) state.SkipWithError("the keeper reported errors");
}

BENCHMARK(BM_Refresh);
BENCHMARK(BM_SetFlags);
BENCHMARK(BM_RefreshSystemClock);
BENCHMARK(BM_RefreshOverSetFlags);

}  // namespace
