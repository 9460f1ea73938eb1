/*
 * An entry shows `blocks`, then hides `lastBlocks`; a later entry repeats this, never reversing
 * it.
 */
#include "course/scenery_toggle.h"

namespace boingy {

void SceneryToggle::describe(Describe<SceneryToggle>& d) {
  BOINGY_FIELD(d, blocks);
  BOINGY_FIELD(d, lastBlocks);
}

void SceneryToggle::on_zone_enter(const Collider&) {
  blocks->show();
  lastBlocks->hide();
}

}  // namespace boingy
