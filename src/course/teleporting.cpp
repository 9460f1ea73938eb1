#include "course/teleporting.h"

#include <string>
#include <vector>

#include "course/checkpoint_rows.h"

namespace boingy {

namespace {
// A floor row with its banner placeholder replaced by the banner of floor `floor` (1 to 9).
std::vector<CheckpointStep> floor_steps(std::span<const CheckpointStep> steps, std::size_t floor) {
  std::vector<CheckpointStep> out(steps.begin(), steps.end());
  for (CheckpointStep& step : out) {
    if (step.field == kFloorBanner) step.field = kFloorBanners[floor - 1].member;
  }
  return out;
}
}  // namespace

void Teleporting::describe(Describe<Teleporting>& d) {
  using T = Teleporting;
  d.field("Block", &T::Block)
      .field("Block2", &T::Block2)
      .field("Block3", &T::Block3)
      .field("pause", &T::pause)
      .field("Collected", &T::Collected)
      .field("OkkButton", &T::OkkButton);
  for (const BannerField& banner : kFloorBanners) d.field(banner.name, banner.member);

  for (const NamedCheckpoint& checkpoint : kCheckpoints) {
    d.op(checkpoint.operation, [row = checkpoint.row](T& t) { t.put_back(row.start, row.steps); });
  }
  for (const FloorCheckpoints& course : kFloorCheckpoints) {
    for (std::size_t floor = 1; floor <= kFloorBanners.size(); ++floor) {
      const std::string name = "floor" + std::to_string(floor * course.number_step);
      d.op(name, [start = course.row.start, steps = floor_steps(course.row.steps, floor)](T& t) {
        t.put_back(start, steps);
      });
    }
  }
}

void Teleporting::put_back(Vec3 start, std::span<const CheckpointStep> steps) {
  object().set_position(start);
  for (const CheckpointStep& step : steps) (this->*step.field)->set_shown(step.shown);
}

}  // namespace boingy
