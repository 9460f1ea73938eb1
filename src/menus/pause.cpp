/*
 * Offers two operations that set the time scale to frozen or normal; neither remembers the scale
 * it replaces.
 */
#include "menus/pause.h"

#include "menus/time_scale.h"

namespace boingy {

void Pause::describe(Describe<Pause>& d) {
  d.op("PauseGame", &Pause::PauseGame).op("ContinueGame", &Pause::ContinueGame);
}

void Pause::PauseGame() {
  services().set_time_scale(time_scale::kFrozen);
}

void Pause::ContinueGame() {
  services().set_time_scale(time_scale::kNormal);
}

}  // namespace boingy
