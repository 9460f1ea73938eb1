/*
 * Builds message handlers from the checkpoint table; each runs one shared routine that moves the
 * object, then shows or hides screens.
 */
#include "course/teleporting.h"

#include <string>

#include "course/checkpoint_rows.h"

namespace boingy {

void Teleporting::describe(Describe<Teleporting>& d) {
  using T = Teleporting;
  BOINGY_FIELD(d, Block);
  BOINGY_FIELD(d, Block2);
  BOINGY_FIELD(d, Block3);
  BOINGY_FIELD(d, pause);
  BOINGY_FIELD(d, Collected);
  BOINGY_FIELD(d, OkkButton);
  BOINGY_NUMBERED(d, FinishedFloor);

  for (const CheckpointRow& row : kCheckpoints) {
    if (row.floor_step == 0) {
      d.op(row.operation, [start = row.start, steps = row.steps](T& t) { t.put_back(start, steps, 0); });
      continue;
    }
    // With a floor step of 10, floor 3 registers the operation name followed by "30" and passes 3
    // on.
    for (std::size_t floor = 1; floor <= kFloors; ++floor) {
      d.op(row.operation + std::to_string(floor * row.floor_step),
           [start = row.start, steps = row.steps, floor](T& t) { t.put_back(start, steps, floor); });
    }
  }
}

void Teleporting::put_back(Vec3 start, std::span<const CheckpointStep> steps, std::size_t floor) {
  object().set_position(start);
  for (const CheckpointStep& step : steps) {
    // Floor 3 is index 2. Floor 0 would make at() throw, so only rows with a floor step may hold a
    // banner step.
    Ref<Object>& target = step.field == kFloorBanner ? FinishedFloor.at(floor - 1) : this->*step.field;
    target->set_shown(step.shown);
  }
}

}  // namespace boingy
