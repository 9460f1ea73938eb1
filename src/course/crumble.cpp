/*
 * An entry starts the count in `since`, and later physics steps advance it.
 */
#include "course/crumble.h"

namespace boingy {

void Crumble::describe(Describe<Crumble>& d) {
  BOINGY_FIELD(d, platform);
  BOINGY_FIELD(d, delay);
  BOINGY_FIELD(d, down);
  BOINGY_FIELD(d, since, Access::Private);
}

void Crumble::on_zone_enter(const Collider&) {
  if (since < 0) since = 0;
}

void Crumble::fixed_update() {
  if (since < 0) return;
  since += services().delta_time();
  // The later limit is tested first: with the defaults, 2.5 also passes the 0.5 test.
  if (since >= delay + down) {
    since = -1;
    platform->show();
  } else if (since >= delay) {
    platform->hide();
  }
}

}  // namespace boingy
