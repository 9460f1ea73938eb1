/*
 * Turns named operations into calls on the keeper's parts. describe registers the parts' fields
 * and ties each operation name to a small lambda that hands a part whatever else it needs: the
 * record, the services, the store or another part. start shows the labels and then loads the
 * record from the store, and update passes the parts and the calendar to refresh_shop. The record
 * is the state most operations share.
 */
#include "keeper/progress_keeper.h"

#include <string>

#include "progress/record/coin_rewards.h"
#include "progress/social_link.h"
#include "scene/wiring_error.h"
#include "shop/offers/purchases.h"
#include "shop/pages/page_moves.h"
#include "shop/refresh.h"
#include "shop/wardrobe/skin_catalogue.h"

namespace boingy {

void ProgressKeeper::describe(Describe<ProgressKeeper>& d) {
  using C = ProgressKeeper;
  d.part(&C::record)
      .part(&C::labels)
      .part(&C::promo_codes)
      .part(&C::wardrobe)
      .part(&C::offers)
      .part(&C::size_and_castle)
      .part(&C::dated_offers)
      .part(&C::pages);

  // Every operation runs the code of the parts it needs.
  d.op("SavePlayer", [](C& k) { k.record.save(k.services().store()); })
      .op("Reset", [](C& k) { k.record.thisSesion = 0; })
      .op("getArtefact", [](C& k) { k.record.count_jump_artefact(); })
      .op("getArtefact1", [](C& k) { k.record.count_speed_artefact(); })
      .op("Minus1000Coins", [](C& k) { k.record.charge_upgrade(k.services(), "JumpUp"); })
      .op("Minus1000CoinsSpeed", [](C& k) { k.record.charge_upgrade(k.services(), "SpeedUp"); })
      .op("CheatZ1", [](C& k) { k.promo_codes.apply(k.record, k.services()); })
      .op("URL", [](C& k) { open_social_page(k.services()); })
      .op("SizePlus1", [](C& k) { k.size_and_castle.grow(k.record); })
      .op("SizeMinus1", [](C& k) { k.size_and_castle.shrink(k.record); })
      .op("BuySizeMore", [](C& k) { SizeAndCastle::buy_size_upgrade(k.record, &Record::SizeUpgradePlus1, k.services().store()); })
      .op("BuySizeLess",
          [](C& k) { SizeAndCastle::buy_size_upgrade(k.record, &Record::SizeUpgradeMinus1, k.services().store()); })
      .op("BuyCastleTheme", [](C& k) { SizeAndCastle::buy_castle(k.record, k.services().store()); })
      .op("EnterCastleTheme", [](C& k) { k.size_and_castle.switch_course(k.services(), "CastleTheme", true); })
      .op("BackToNormalTheme", [](C& k) { k.size_and_castle.switch_course(k.services(), "Normal", false); });
  // The like operations, one registration per row of their tables.
  for (const CoinReward& pickup : kPickupRewards) {
    // The amount is copied into the lambda, so the operation does not depend on the table row
    // afterwards.
    d.op(pickup.operation, [amount = pickup.coins](C& k) { k.record.collect(amount); });
  }
  for (const CoinReward& floor : kFloorRewards) {
    d.op(floor.operation, [amount = floor.coins](C& k) { k.record.add_coins(amount); });
  }
  for (const CoinReward& pack : kCoinPacks) {
    // The order matters: the coins are added first, so that the balance then stored includes the
    // pack.
    d.op(pack.operation, [amount = pack.coins](C& k) {
      k.record.add_coins(amount);
      k.record.store_coins(k.services().store());
    });
  }
  for (const Skin& skin : kWardrobe) {
    // Captures the table row itself by reference, so the table must outlive the operation; looping
    // over copies of the rows would leave the reference dangling.
    d.op(skin.switch_operation, [&skin](C& k) { k.wardrobe.put_on(skin, k.record); });
  }
  for (const Purchase& offer : kPurchases) {
    // Holds a reference to its row as the skins do, and passes the wardrobe along because buying
    // works on it as well as on the record.
    d.op(offer.operation, [&offer](C& k) { k.offers.buy(offer, k.record, k.wardrobe, k.services()); });
  }
  for (const PageMove& move : kPageMoves) {
    d.op(move.operation, [&move](C& k) { k.pages.move(move); });
  }
}

void ProgressKeeper::start() {
  // A missing label must not keep the record from loading: a later save would write the
  // unloaded zeros over the player's stored progress.
  try {
    labels.show(record);
  } catch (const WiringError& e) {
    // Only a WiringError is reported and passed over; any other exception leaves start before the
    // record is loaded.
    services().report("CurrencySystem on \"" + object().label_name() + "\", start: " + e.what());
  }
  record.load(services().store());
}

void ProgressKeeper::update() {
  // The braces fill the first argument by position, in an order that is not that of the keeper's
  // fields.
  refresh_shop({promo_codes, labels, record, wardrobe, offers, dated_offers, size_and_castle}, services().calendar());
}

}  // namespace boingy
