/*
 * Entering the zone sends "Coin", then the save message, and only then hides the coin object.
 */
#include "course/coin_collect.h"

#include "scene/addressees.h"

namespace boingy {

void CoinCollect::describe(Describe<CoinCollect>& d) {
  BOINGY_FIELD(d, Coin);
}

void CoinCollect::on_zone_enter(const Collider&) {
  send(addressee::kKeeper, "Coin");
  send(addressee::kKeeper, addressee::kSave);
  Coin->hide();
}

}  // namespace boingy
