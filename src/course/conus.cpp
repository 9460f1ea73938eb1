#include "course/conus.h"

#include "course/addressees.h"

namespace boingy {

void Conus::on_zone_enter(const Collider&) { send(addressee::kBonusReceiver, "Bonus"); }

}  // namespace boingy
