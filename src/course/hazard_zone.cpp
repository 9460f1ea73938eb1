/*
 * Answers an entry with the row's hero message, then a save request.
 */
#include "course/hazard_zone.h"

#include "scene/addressees.h"

namespace boingy {

void HazardZone::on_zone_enter(const Collider&) {
  send(addressee::kHero, row_.message);
  send(addressee::kKeeper, addressee::kSave);
}

}  // namespace boingy
