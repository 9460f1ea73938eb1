// The ghost's path: recorded every few steps, replayed between its samples, kept in the store and
// read back only when whole.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/memory_store.h"
#include "menus/run_record/ghost_path.h"

namespace boingy {
namespace {

// A run at 3 m/s with one jump at 6 m/s, as the hero makes at the first levels: the place after
// each 0.02 s step.
Vec2 hero_at(std::int64_t step) {
  const float t = static_cast<float>(step) * 0.02f;
  const float air = t - 1.0f;  // the jump, one second in
  const float y = air > 0 && air < 1.2232f ? 6 * air - 9.81f / 2 * air * air : 0;
  return {3 * t, y};
}

GhostPath recorded(std::int64_t steps) {
  GhostPath path;
  for (std::int64_t step = 0; step < steps; ++step) {
    if (GhostPath::samples_at(step)) path.add(hero_at(step));
  }
  return path;
}

// Within a tenth of a metre (an eighth of the hero) at every step, the landing between two samples
// included, and within the stored unit's rounding at the steps it sampled.
TEST(GhostPath, ReplaysTheRecordedRunAtEveryStep) {
  const GhostPath path = recorded(200);
  for (std::int64_t step = 0; step <= 195; ++step) {
    const std::optional<Vec2> at = path.at(step);
    ASSERT_TRUE(at.has_value()) << "step " << step;
    const double within = GhostPath::samples_at(step) ? GhostPath::kUnit / 2 + 1e-4 : 0.1;
    EXPECT_NEAR(at->x, hero_at(step).x, within) << "step " << step;
    EXPECT_NEAR(at->y, hero_at(step).y, within) << "step " << step;
  }
  // Past its last sample the ghost's run is over.
  EXPECT_FALSE(path.at(196).has_value());
  EXPECT_FALSE(path.at(-1).has_value());
}

TEST(GhostPath, KeepsToItsBoundsAndItsRange) {
  GhostPath path;
  for (std::size_t i = 0; i < GhostPath::kMaxSamples + 50; ++i) path.add({static_cast<float>(i) * 0.3f, 0});
  EXPECT_EQ(path.size(), GhostPath::kMaxSamples);
  // A place beyond 16 bits' reach keeps to the edge instead of wrapping round to the other side;
  // one that is not a finite number reads as the start.
  GhostPath far;
  far.add({5000, -5000});
  far.add({NAN, INFINITY});
  EXPECT_NEAR(far.at(0)->x, 1024, 0.05);
  EXPECT_NEAR(far.at(0)->y, -1024, 0.05);
  EXPECT_EQ(far.at(GhostPath::kStepsPerSample)->x, 0);
  EXPECT_EQ(far.at(GhostPath::kStepsPerSample)->y, 0);
  EXPECT_TRUE(GhostPath().empty());
}

TEST(GhostPath, ReadsBackWhatItStoredAndNothingOfADamagedOne) {
  const GhostPath path = recorded(300);
  MemoryStore store;
  path.save(store, "GhostNormal");
  const GhostPath back = GhostPath::load(store, "GhostNormal");
  ASSERT_EQ(back.size(), path.size());
  for (std::int64_t step = 0; step < 300; step += 7) EXPECT_EQ(back.at(step)->x, path.at(step)->x);
  EXPECT_TRUE(GhostPath::load(store, "GhostCastle").empty()) << "another course's prefix holds nothing";
  path.save(store, "GhostCastle", 77);
  EXPECT_EQ(GhostPath::load(store, "GhostCastle", 77).size(), path.size());
  EXPECT_TRUE(GhostPath::load(store, "GhostCastle", 78).empty()) << "a path run on other floors";

  struct Damage {
    const char* what;
    const char* key;
    std::int32_t value;
  };
  const Damage damages[] = {
      {"a sample changed", "GhostNormal3", 12345},
      {"the check changed", "GhostNormalCheck", 1},
      {"a longer length than was stored", "GhostNormalLength", 61},
      {"a shorter length", "GhostNormalLength", 20},
      {"a length beyond the bound", "GhostNormalLength", 2147483647},
      {"a negative length", "GhostNormalLength", -5},
  };
  for (const Damage& d : damages) {
    MemoryStore damaged;
    path.save(damaged, "GhostNormal");
    damaged.set_int(d.key, d.value);
    EXPECT_TRUE(GhostPath::load(damaged, "GhostNormal").empty()) << d.what;
  }
}

}  // namespace
}  // namespace boingy
