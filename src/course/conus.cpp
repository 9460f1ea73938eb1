/*
 * Turns each collider's entry into one "Bonus" message, requesting no save.
 */
#include "course/conus.h"

#include "scene/addressees.h"

namespace boingy {

void Conus::on_zone_enter(const Collider&) { send(addressee::kBonusReceiver, "Bonus"); }

}  // namespace boingy
