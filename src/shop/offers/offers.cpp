/*
 * Exposes the buy buttons to the scene and carries out a purchase from one table row: the sale is
 * settled against the balance, counters rise, buttons change, and the results are saved by
 * message, by direct writes or both.
 */
#include "shop/offers/offers.h"

#include <algorithm>

#include "scene/addressees.h"
#include "scene/object.h"
#include "scene/sale.h"
#include "shop/offers/purchases.h"

namespace boingy {

void Offers::describe(Describe<Offers>& d) {
  BOINGY_FIELD(d, BuyGoldBoingy);
  BOINGY_FIELD(d, BuyCatBoingy);
  BOINGY_FIELD(d, BuyYellowCryingBoingy);
  BOINGY_FIELD(d, BuyCryingMadBoingy);
  BOINGY_FIELD(d, BuyMadBoingyL);
  BOINGY_FIELD(d, BuyDay6);
  BOINGY_FIELD(d, BuyDay7);
  BOINGY_FIELD(d, BuyDay8);
  BOINGY_FIELD(d, BuyDay9);
  BOINGY_FIELD(d, BuyDay10);
  BOINGY_FIELD(d, BuyDay11);
  BOINGY_FIELD(d, BuyDay12);
  BOINGY_FIELD(d, BuyDay13to20);
  BOINGY_FIELD(d, BuyDay21to33);
  BOINGY_FIELD(d, BuyDay1a);
  BOINGY_FIELD(d, BuyDay2a);
  BOINGY_FIELD(d, BuyDay3a);
  BOINGY_FIELD(d, BuyDay4a);
  BOINGY_FIELD(d, BuyDay5a);
  BOINGY_FIELD(d, BuyDay6a);
  BOINGY_FIELD(d, BuyDay7a);
  BOINGY_FIELD(d, BuyDay8a);
  BOINGY_FIELD(d, BuyDay9a);
  BOINGY_FIELD(d, BuyDay10a);
  BOINGY_FIELD(d, BuyDay11a);
  BOINGY_FIELD(d, BuyDay12a);
  BOINGY_FIELD(d, BuyButtonGrumpy);
  BOINGY_FIELD(d, BuyButtonBlueGrumpy);
  BOINGY_FIELD(d, BuyButtonYellowGrumpy);
  BOINGY_FIELD(d, BuyButtonCryingBoingy);
  BOINGY_FIELD(d, BuyCryingGrumpy);
  BOINGY_FIELD(d, BuyMadBoingy);
}

void Offers::buy(const Purchase& offer, Record& record, Wardrobe& wardrobe, Services& services) {
  // A bundle is owned only when every counter is at least 1: with five of Day13Bundle's six held,
  // the price passed is still 1000 and a sale raises all six.
  const bool owned_in_full =
      std::all_of(offer.raises.begin(), offer.raises.end(), [&](const Raise& raise) { return record.*raise.counter >= 1; });
  // Nothing below runs on a refusal, so counters, buttons and stored keys stay untouched.
  if (!open_sale(owned_in_full, &record.coins, offer.price)) return;
  for (const Raise& raise : offer.raises) record.*raise.counter = saturating_add(record.*raise.counter, raise.by);
  (this->*offer.buy_button)->hide();
  if (offer.switch_button != nullptr) (wardrobe.*offer.switch_button)->show();
  if (offer.sends_save) services.send(addressee::kKeeper, addressee::kSave);
  Store& store = services.store();
  // Values are read from the record now, after the raises: Day20Bundle with GoldBoingy at 0 stores
  // 2.
  for (const StoredField& write : offer.writes) store.set_int(write.key, record.*write.field);
}

}  // namespace boingy
