/*
 * Runs a shop offer from its table row: charge, raises, buttons, message, writes.
 */
#include "shop/purchases.h"

#include "scene/object.h"

namespace boingy {

namespace {
constexpr const char* kKeeper = "MainCamera";
}  // namespace

void CurrencySystem::buy(const Purchase& offer) {
  if (offer.price) {
    // An exact balance buys; a smaller one changes nothing.
    if (record.coins < *offer.price) return;
    record.coins -= *offer.price;
  }
  for (const Raise& raise : offer.raises) record.*raise.counter = saturating_add(record.*raise.counter, raise.by);
  (this->*offer.buy_button)->hide();
  if (offer.switch_button != nullptr) (this->*offer.switch_button)->show();
  if (offer.sends_save) send(kKeeper, "SavePlayer");
  Store& store = services().store();
  // Read after the charge: Day8 at 150 coins stores its counter, then 50.
  for (const StoredField& write : offer.writes) store.set_int(write.key, record.*write.field);
}

}  // namespace boingy
