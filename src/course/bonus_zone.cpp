/*
 * Turns a body's entry into one "Bonus" message, sending no save.
 */
#include "course/bonus_zone.h"

#include "scene/addressees.h"

namespace boingy {

void BonusZone::on_zone_enter(const Collider&) {
  send(addressee::kBonusReceiver, "Bonus");
}

}  // namespace boingy
