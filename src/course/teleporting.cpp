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

  for (const CheckpointRow& row : kCheckpoints) {
    if (row.floor_step == 0) {
      d.op(row.operation, [start = row.start, steps = row.steps](T& t) { t.put_back(start, steps); });
      continue;
    }
    for (std::size_t floor = 1; floor <= kFloorBanners.size(); ++floor) {
      d.op(row.operation + std::to_string(floor * row.floor_step),
           [start = row.start, steps = floor_steps(row.steps, floor)](T& t) { t.put_back(start, steps); });
    }
  }
}

void Teleporting::put_back(Vec3 start, std::span<const CheckpointStep> steps) {
  object().set_position(start);
  for (const CheckpointStep& step : steps) (this->*step.field)->set_shown(step.shown);
}

}  // namespace boingy
