#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "menus/run_record/ghost_path.h"
#include "scene/component.h"
#include "scene/component_type.h"
#include "scene/ref.h"
#include "scene/text_label.h"
#include "scene/types.h"

namespace boingy {

// The run's own record, beside the progress keeper's: the coins a run picks up and the pay of the
// floor it finishes ("this run" shows both), the floor it reaches, the player's best per course,
// the summary on the run-over screen, and the ghost of the best run.
//
// The keeper's coin messages reach it by forwards ("Coin", "Bonus", "FloorOneCoins" …). A run
// begins with RunStart (on Play, Retry and Restart) and ends when the run-over screen `Result`
// comes up, whatever put it there; a run left from the pause screen (LeaveRun) counts for nothing.
// Its stored keys are its own: "BestFloorNormal", "BestCoinsNormal", the castle's twins,
// "GhostNormal…", "GhostCastle…" and "GhostShown".
class RunRecord final : public Component {
 public:
  static void describe(Describe<RunRecord>& d);

  Ref<Object> Hero;
  Ref<Object> Result;        // the run-over screen, shown at every end of a run
  Ref<Object> PauseControl;  // put away when a run is left for the title
  Ref<TextLabel> RunCount;   // "this run": coins picked up plus the floor's pay
  // The summary on the run-over screen.
  Ref<TextLabel> FloorFigure;
  Ref<TextLabel> CoinsFigure;
  Ref<TextLabel> PayFigure;
  Ref<TextLabel> BestFigure;  // the best to beat, when this run beat none
  Ref<Object> NewBest;        // shown when this run beat a best
  // The ghost: a faint hero on the best run's path, and its switch.
  Ref<Object> Ghost;
  Ref<TextLabel> GhostCaption;
  Ref<Object> GhostOff;  // the mark on the switch while the ghost is off
  Vec3 NormalStart{-22.2f, -1.213f, 0};
  Vec3 CastleStart{1001.9f, -2.9f, 0};
  // Each floor's top, bottom floor first: the floor a run reaches is the highest it stood on.
  std::array<float, 9> NormalFloor{};
  std::array<float, 9> CastleFloor{};

  void start() override;
  void update() override;
  void fixed_update() override;

  void RunStart();
  void LeaveRun();
  void ToggleGhost();

 private:
  enum class Course { Normal, Castle };
  struct Best {
    std::int32_t floor = 0;
    std::int32_t coins = 0;
  };

  void picked_up(std::int32_t coins);
  void paid(std::int32_t floor, std::int32_t coins);
  // Ends the run if its run-over screen is up: the best, the ghost and the summary.
  void end_if_over();
  void show_summary(bool beat_best, Best best);
  void note_floor();
  void show_ghost_switch();
  void show_count();
  std::int32_t run_total() const;
  Vec3 start_point() const { return course_ == Course::Castle ? CastleStart : NormalStart; }
  const std::array<float, 9>& floors() const { return course_ == Course::Castle ? CastleFloor : NormalFloor; }
  std::string course_name() const { return course_ == Course::Castle ? "Castle" : "Normal"; }
  // The course's floors as a number: a ghost run on other floors is not shown on these.
  std::uint32_t course_mark() const;

  bool live_ = false;
  Course course_ = Course::Normal;
  std::int64_t step_ = 0;  // physics steps since the run began
  std::int32_t taken_ = 0;
  std::int32_t pay_ = 0;
  std::int32_t Reached = 1;  // the floor this run reached (a query can read it)
  int still_steps_ = 0;      // steps in a row without vertical motion: standing on a floor
  std::int32_t shown_count_ = -1;
  bool ghost_on_ = true;
  GhostPath path_;   // this run's
  GhostPath ghost_;  // the best run's, on this run's course
};

}  // namespace boingy
