#include "runner/camera_follow.h"

#include <cmath>

#include "scene/object.h"

namespace boingy {

namespace {
// Follow speed per unit of distance, and the share of the way to the moved point taken each step.
constexpr float kSpeedPerDistance = 15;
constexpr float kBlend = 0.25f;
}  // namespace

void CameraFollow::describe(Describe<CameraFollow>& d) {
  BOINGY_FIELD(d, interpVelocity);
  BOINGY_FIELD(d, target);
  BOINGY_FIELD(d, offset);
  BOINGY_FIELD(d, targetPos, Access::Private);
}

void CameraFollow::fixed_update() {
  if (!target) return;
  const Vec3 c = object().position();
  const Vec3 t = target->position();
  // The depth is left out: the target's depth never moves the camera.
  const Vec3 d{t.x - c.x, t.y - c.y, 0};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  interpVelocity = kSpeedPerDistance * length;
  const Vec3 direction = length > 0 ? d * (1 / length) : Vec3{};
  targetPos = c + direction * interpVelocity * services().delta_time();
  object().set_position(c + (targetPos + offset - c) * kBlend);
}

}  // namespace boingy
