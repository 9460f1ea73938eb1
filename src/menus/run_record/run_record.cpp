/*
 * Follows one run from RunStart to its end and keeps what it earned. Coin and floor messages add
 * to the run's sums while it is live, and each fixed step samples the hero's path, looks for the
 * floor he stands on and moves the ghost. Both update passes first check whether the run-over
 * screen is up; the first to see it clears `live_`, stores the bests and fills in the summary.
 * RunStart has to come first, since it picks the course that the start point, floor tops and store
 * keys depend on.
 */
#include "menus/run_record/run_record.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "progress/record/coin_rewards.h"
#include "scene/body.h"

namespace boingy {

namespace {
// Standing: this many steps in a row with no more vertical speed than this (an arc's top passes
// in one step).
constexpr int kStillSteps = 3;
constexpr float kStillSpeed = 0.01f;
// The hero's middle stands at least this far above the top of the floor he stands on.
constexpr float kAboveTop = 0.1f;

// Adds in 64 bits and clamps, so a huge total stays at the 32-bit limit instead of overflowing,
// which is undefined for signed integers.
std::int32_t sum(std::int32_t a, std::int32_t b) {
  const std::int64_t total = std::int64_t{a} + b;
  if (total > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (total < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(total);
}
}  // namespace

void RunRecord::describe(Describe<RunRecord>& d) {
  using R = RunRecord;
  BOINGY_FIELD(d, Hero);
  BOINGY_FIELD(d, Result);
  BOINGY_FIELD(d, PauseControl);
  BOINGY_FIELD(d, RunCount);
  BOINGY_FIELD(d, FloorFigure);
  BOINGY_FIELD(d, CoinsFigure);
  BOINGY_FIELD(d, PayFigure);
  BOINGY_FIELD(d, BestFigure);
  BOINGY_FIELD(d, NewBest);
  BOINGY_FIELD(d, Ghost);
  BOINGY_FIELD(d, GhostCaption);
  BOINGY_FIELD(d, GhostOff);
  BOINGY_FIELD(d, NormalStart);
  BOINGY_FIELD(d, CastleStart);
  BOINGY_NUMBERED(d, NormalFloor);
  BOINGY_NUMBERED(d, CastleFloor);
  BOINGY_FIELD(d, Reached, Access::Private);
  d.op("RunStart", &R::RunStart).op("LeaveRun", &R::LeaveRun).op("ToggleGhost", &R::ToggleGhost);
  // The keeper's own coin messages, forwarded: the same tables pay both.
  for (const CoinReward& pickup : kPickupRewards) {
    d.op(pickup.operation, [coins = pickup.coins](R& r) { r.picked_up(coins); });
  }
  for (std::size_t i = 0; i < kFloorRewards.size(); ++i) {
    // Floors count from 1 and the table from 0: entry 0 pays for floor 1.
    d.op(kFloorRewards[i].operation,
         [floor = static_cast<std::int32_t>(i + 1), coins = kFloorRewards[i].coins](R& r) { r.paid(floor, coins); });
  }
}

void RunRecord::start() {
  ghost_on_ = services().store().get_int("GhostShown", 1) != 0;
  show_ghost_switch();
}

void RunRecord::update() {
  end_if_over();
  show_count();
}

void RunRecord::fixed_update() {
  // Checked before sampling, so no step taken with the run-over screen up gets into the path.
  end_if_over();
  if (!live_) return;
  const Vec3 at = Hero->position();
  const Vec3 from = start_point();
  if (GhostPath::samples_at(step_)) path_.add({at.x - from.x, at.y - from.y});
  note_floor();
  // The hero is drawn after this step's motion: the ghost where his run was after it too.
  const std::optional<Vec2> ghost = ghost_on_ ? ghost_.at(step_ + 1) : std::nullopt;
  if (ghost) {
    Ghost->set_position({from.x + ghost->x, from.y + ghost->y, 0});
    Ghost->show();
  } else {
    Ghost->hide();
  }
  ++step_;
}

void RunRecord::RunStart() {
  const float x = Hero->position().x;
  // The nearer start by x decides, and a tie goes to Normal. With the default starts, a hero at x
  // = 400 is 422.2 from Normal and 601.9 from Castle: Normal.
  course_ = std::abs(x - CastleStart.x) < std::abs(x - NormalStart.x) ? Course::Castle : Course::Normal;
  // `Result` must be hidden by the next update of either kind, or the run ends there at once.
  live_ = true;
  step_ = 0;
  taken_ = 0;
  pay_ = 0;
  Reached = 1;
  still_steps_ = 0;
  path_ = GhostPath();
  // Needs `course_` from above: both the key and the mark come from it.
  ghost_ = GhostPath::load(services().store(), "Ghost" + course_name(), course_mark());
  Ghost->hide();
  show_count();
}

void RunRecord::LeaveRun() {
  live_ = false;
  Ghost->hide();
  send(Hero->name(), course_ == Course::Castle ? "CastleTheme" : "Normal");
  PauseControl->hide();
}

void RunRecord::ToggleGhost() {
  ghost_on_ = !ghost_on_;
  services().store().set_int("GhostShown", ghost_on_ ? 1 : 0);
  show_ghost_switch();
  if (!ghost_on_) Ghost->hide();
}

void RunRecord::picked_up(std::int32_t coins) {
  if (live_) taken_ = sum(taken_, coins);
}

void RunRecord::paid(std::int32_t floor, std::int32_t coins) {
  if (!live_) return;
  pay_ = sum(pay_, coins);
  // Pay can raise the floor but never lower it, as a floor higher up may have been stood on
  // already.
  if (floor > Reached) Reached = floor;
}

void RunRecord::end_if_over() {
  if (!live_ || !Result->visible()) return;
  live_ = false;
  Ghost->hide();
  Store& store = services().store();
  const std::string course = course_name();
  const std::int32_t total = run_total();
  const Best best{store.get_int("BestFloor" + course, 0), store.get_int("BestCoins" + course, 0)};
  const bool higher = Reached > best.floor;
  const bool richer = total > best.coins;
  if (higher) store.set_int("BestFloor" + course, Reached);
  if (richer) store.set_int("BestCoins" + course, total);
  // The ghost is the best run by floor, then by coins; an absent or damaged one gives way to any.
  const std::string ghost = "Ghost" + course;
  // The two bests can come from different runs, so the ghost keeps its own pair. After a run of
  // floor 5 with 10 coins, one of floor 3 with 40 raises the best coins to 40, yet the ghost
  // stays.
  const Best kept{store.get_int(ghost + "Floor", 0), store.get_int(ghost + "Coins", 0)};
  const bool better = ghost_.empty() || Reached > kept.floor || (Reached == kept.floor && total > kept.coins);
  // A run over before its second sample, at step 5, has no path to replay and leaves the stored
  // ghost alone.
  if (!path_.empty() && better) {
    path_.save(store, ghost, course_mark());
    store.set_int(ghost + "Floor", Reached);
    store.set_int(ghost + "Coins", total);
  }
  show_summary(higher || richer, best);
}

void RunRecord::show_summary(bool beat_best, Best best) {
  FloorFigure->text = std::to_string(Reached);
  CoinsFigure->text = std::to_string(taken_);
  PayFigure->text = pay_ > 0 ? "+" + std::to_string(pay_) : "none";
  NewBest->set_shown(beat_best);
  BestFigure->text = beat_best ? "" : "Best: floor " + std::to_string(best.floor) + "\n" + std::to_string(best.coins) + " coins";
}

void RunRecord::note_floor() {
  const Body* body = Hero->body();
  if (body == nullptr) return;
  still_steps_ = std::abs(body->velocity().y) <= kStillSpeed ? still_steps_ + 1 : 0;
  if (still_steps_ < kStillSteps) return;
  const float y = Hero->position().y;
  const std::array<float, 9>& tops = floors();
  // The list ends at the first floor that is not above the one below it (fields left at 0).
  std::int32_t standing = 1;
  // With tops 0, 3, 6, 0 the loop stops at the fourth. A hero at y = 3.2 is on floor 2; at 6.05 he
  // still is, as floor 3 needs 6.1.
  for (std::size_t i = 1; i < tops.size() && tops[i] > tops[i - 1]; ++i) {
    if (y >= tops[i] + kAboveTop) standing = static_cast<std::int32_t>(i + 1);
  }
  if (standing > Reached) Reached = standing;
}

void RunRecord::show_ghost_switch() {
  GhostCaption->text = ghost_on_ ? "Ghost: on" : "Ghost: off";
  GhostOff->set_shown(!ghost_on_);
}

void RunRecord::show_count() {
  const std::int32_t total = run_total();
  // The label is written only on a change; `shown_count_` starts at -1, so a first total of 0 is
  // written too.
  if (total == shown_count_) return;
  RunCount->text = std::to_string(total);
  shown_count_ = total;
}

std::uint32_t RunRecord::course_mark() const {
  std::uint32_t mark = 0;
  // Tops count to the thousandth, and their order matters: 0.5 then 1 gives 500 * 31 + 1000 =
  // 16500 after two floors. Unsigned arithmetic wraps harmlessly.
  for (float top : floors()) mark = mark * 31u + static_cast<std::uint32_t>(std::lround(top * 1000));
  return mark;
}

std::int32_t RunRecord::run_total() const {
  return sum(taken_, pay_);
}

}  // namespace boingy
