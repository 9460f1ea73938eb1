#include "course/patrol.h"

#include <cmath>

namespace boingy {

void Patrol::describe(Describe<Patrol>& d) {
  BOINGY_FIELD(d, hero);
  BOINGY_FIELD(d, reach);
  BOINGY_FIELD(d, speed);
  BOINGY_FIELD(d, wake);
  BOINGY_FIELD(d, awake, Access::Private);
  BOINGY_FIELD(d, walked, Access::Private);
}

void Patrol::start() {
  home_ = object().position();
}

void Patrol::fixed_update() {
  const float away = std::abs(hero->position().x - home_.x);
  awake = away <= wake;
  walked = awake ? walked + speed * services().delta_time() : 0;
  // Out along the first `reach` metres of each lap, back along the second.
  float out = 0;
  if (reach > 0) {
    const float lap = std::fmod(walked, 2 * reach);
    out = lap <= reach ? lap : 2 * reach - lap;
  }
  object().set_position({home_.x - out, home_.y, home_.z});
}

}  // namespace boingy
