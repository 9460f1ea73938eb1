/*
 * Binds the keeper's fields and operations to names, then fills its record when the scene starts.
 * describe() registers the parts, the fields and the operations; an operation is handed the keeper
 * and works on its record, its promo codes or its shop methods, reaching the store through
 * services(). Operations of a like kind come from tables, so a row added there gains its operation
 * with no change here. start() writes the labels and then loads the record, even when a label is
 * not wired.
 */
#include "progress/currency_system.h"

#include <string>

#include "progress/record/coin_rewards.h"
#include "progress/social_link.h"
#include "scene/wiring_error.h"
#include "shop/navigation.h"
#include "shop/purchases.h"
#include "shop/skin_catalogue.h"

namespace boingy {

// Only registers: no operation runs and no reference is followed here. The scene file binds these
// fields by name, so renaming one must go together with the scene data.
void CurrencySystem::describe(Describe<CurrencySystem>& d) {
  using C = CurrencySystem;
  // Fields part by part, each part's in its declaration order.
  d.part(&C::record).part(&C::labels).part(&C::promo_codes);
  // Cover and switch button alternate, skin by skin, as in the class; a new skin's pair goes at
  // the same place in both lists.
  BOINGY_FIELD(d, Boingy);
  BOINGY_FIELD(d, switchBoingyButton);
  BOINGY_FIELD(d, GrumpyCover);
  BOINGY_FIELD(d, switchGrumpyButton);
  BOINGY_FIELD(d, BlueGrumpy);
  BOINGY_FIELD(d, switchBlueGrumpyButton);
  BOINGY_FIELD(d, YellowGrumpy);
  BOINGY_FIELD(d, switchYellowGrumpyButton);
  BOINGY_FIELD(d, Cryingboingy);
  BOINGY_FIELD(d, switchCryingBoingyButton);
  BOINGY_FIELD(d, CryingGrumpy);
  BOINGY_FIELD(d, switchCryingGrumpyButton);
  BOINGY_FIELD(d, MadBoingyo);
  BOINGY_FIELD(d, switchMadBoingyButton);
  BOINGY_FIELD(d, GoldBoingyC);
  BOINGY_FIELD(d, SwitchGoldBoingy);
  BOINGY_FIELD(d, CatBoingyC);
  BOINGY_FIELD(d, SwitchCatBoingy);
  BOINGY_FIELD(d, CryingYellowGrumpyC);
  BOINGY_FIELD(d, SwitchCryingYellowGrumpy);
  BOINGY_FIELD(d, CryingMadBoingyC);
  BOINGY_FIELD(d, SwitchCryingMadBoingy);
  BOINGY_FIELD(d, CryingCatBoingyC);
  BOINGY_FIELD(d, SwitchCryingCatBoingy);
  BOINGY_FIELD(d, SilverBoingyC);
  BOINGY_FIELD(d, SwitchSilverBoingy);
  BOINGY_FIELD(d, UnknownBoingyC);
  BOINGY_FIELD(d, SwitchUnknownBoingy);
  BOINGY_FIELD(d, TvBoingyC);
  BOINGY_FIELD(d, SwitchTvBoingy);
  BOINGY_FIELD(d, PhoneBoingyC);
  BOINGY_FIELD(d, SwitchPhoneBoingy);
  BOINGY_FIELD(d, CryingBlueGrumpyC);
  BOINGY_FIELD(d, SwitchCryingBlueGrumpy);
  BOINGY_FIELD(d, SantaBoingyC);
  BOINGY_FIELD(d, SwitchSantaBoingy);
  BOINGY_FIELD(d, GingerbreadBoingyC);
  BOINGY_FIELD(d, SwitchGingerBreadBoingy);
  BOINGY_FIELD(d, SkyBoingyC);
  BOINGY_FIELD(d, SwitchSkyBoingy);
  BOINGY_FIELD(d, PilotBoingyC);
  BOINGY_FIELD(d, SwitchPilotBoingy);
  BOINGY_FIELD(d, BunnyBoingyC);
  BOINGY_FIELD(d, SwitchBunnyBoingy);
  BOINGY_FIELD(d, InvisibleBoingyC);
  BOINGY_FIELD(d, SwitchInvisibleBoingy);
  BOINGY_FIELD(d, PrinterBoingyC);
  BOINGY_FIELD(d, SwitchPrinterBoingy);
  BOINGY_FIELD(d, BirdBoingyC);
  BOINGY_FIELD(d, SwitchBirdBoingy);
  BOINGY_FIELD(d, PencilBoingyC);
  BOINGY_FIELD(d, SwitchPencilBoingy);
  BOINGY_FIELD(d, ShoeBoingyC);
  BOINGY_FIELD(d, SwitchShoeBoingy);
  BOINGY_FIELD(d, BookBoingyC);
  BOINGY_FIELD(d, SwitchBookBoingy);
  BOINGY_FIELD(d, BreadBoingyC);
  BOINGY_FIELD(d, SwitchBreadBoingy);
  BOINGY_FIELD(d, PizzaBoingyC);
  BOINGY_FIELD(d, SwitchPizzaBoingy);
  BOINGY_FIELD(d, FlowerBoingyC);
  BOINGY_FIELD(d, SwitchFlowerBoingy);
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
  BOINGY_FIELD(d, BuyCastleThemeButton);
  BOINGY_FIELD(d, EnterCastleThemeButton);
  BOINGY_FIELD(d, PlusSign);
  BOINGY_FIELD(d, MinusSign);
  BOINGY_FIELD(d, SpeedPlus);
  BOINGY_FIELD(d, SpeedMinus);
  BOINGY_FIELD(d, Imm1);
  BOINGY_FIELD(d, Imm2);
  BOINGY_FIELD(d, Iml1);
  BOINGY_FIELD(d, Iml2);
  // The date texts are private members, and are the only fields here registered as such.
  BOINGY_FIELD(d, Year, Access::Private);
  BOINGY_FIELD(d, Month, Access::Private);
  BOINGY_FIELD(d, Day, Access::Private);
  BOINGY_FIELD(d, im2a);
  BOINGY_FIELD(d, im3a);
  BOINGY_FIELD(d, im4a);
  BOINGY_FIELD(d, im5a);
  BOINGY_FIELD(d, im6a);
  BOINGY_FIELD(d, im7a);
  BOINGY_FIELD(d, im8a);
  BOINGY_FIELD(d, im9a);
  BOINGY_FIELD(d, im10a);
  BOINGY_FIELD(d, im11a);
  BOINGY_FIELD(d, im21a);
  BOINGY_FIELD(d, im22a);
  BOINGY_FIELD(d, im23a);
  BOINGY_FIELD(d, im24a);
  BOINGY_FIELD(d, im25a);
  BOINGY_FIELD(d, im26a);
  BOINGY_FIELD(d, im27a);
  BOINGY_FIELD(d, im28a);
  BOINGY_FIELD(d, im29a);
  BOINGY_FIELD(d, im30a);
  BOINGY_FIELD(d, x);
  BOINGY_FIELD(d, y);
  BOINGY_FIELD(d, z);
  BOINGY_FIELD(d, BoingyMAIN);
  BOINGY_FIELD(d, NormalMenu);
  BOINGY_FIELD(d, CastleMenu);
  BOINGY_FIELD(d, Play);
  BOINGY_FIELD(d, ShopButton);
  BOINGY_FIELD(d, UnderCover);
  BOINGY_FIELD(d, UnderCoverButton);
  BOINGY_FIELD(d, Shop);
  BOINGY_FIELD(d, S);
  BOINGY_FIELD(d, SizeMenu);
  BOINGY_FIELD(d, BackGround);
  BOINGY_FIELD(d, Back);
  BOINGY_FIELD(d, P4);
  BOINGY_FIELD(d, P5);
  BOINGY_FIELD(d, UnderCover2);
  BOINGY_FIELD(d, UnderCover3);
  BOINGY_FIELD(d, infoa);
  BOINGY_FIELD(d, NEC);
  BOINGY_FIELD(d, B);
  BOINGY_FIELD(d, im1);
  BOINGY_FIELD(d, im2);
  BOINGY_FIELD(d, im3);
  BOINGY_FIELD(d, im4);
  BOINGY_FIELD(d, im5);
  BOINGY_FIELD(d, im6);

  // Methods of the keeper are passed directly; lambdas adapt what lives in a part or needs an
  // argument. Coin and Bonus differ only in the 1 or 2 given to collect(). Reset clears the
  // session count in memory and leaves the store alone. CheatZ1 compares the copies taken by
  // PromoCodes::capture(), not the input field itself: when Cheat1Text equals the first setting
  // and its flag is 0, a press adds 400 and sets the flag, so the next press skips that code.
  d.op("SavePlayer", [](C& k) { k.record.save(k.services().store()); })
      .op("Coin", [](C& k) { k.record.collect(1); })
      .op("Bonus", [](C& k) { k.record.collect(2); })
      .op("Reset", [](C& k) { k.record.thisSesion = 0; })
      .op("getArtefact", [](C& k) { k.record.count_jump_artefact(); })
      .op("getArtefact1", [](C& k) { k.record.count_speed_artefact(); })
      .op("Minus1000Coins", [](C& k) { k.record.charge_upgrade(k.services(), "JumpUp"); })
      .op("Minus1000CoinsSpeed", [](C& k) { k.record.charge_upgrade(k.services(), "SpeedUp"); })
      .op("CheatZ1", [](C& k) { k.promo_codes.apply(k.record, k.services()); })
      .op("URL", [](C& k) { open_social_page(k.services()); })
      .op("SizePlus1", &C::SizePlus1)
      .op("SizeMinus1", &C::SizeMinus1)
      .op("BuySizeMore", &C::BuySizeMore)
      .op("BuySizeLess", &C::BuySizeLess)
      .op("BuyCastleTheme", &C::BuyCastleTheme)
      .op("EnterCastleTheme", &C::EnterCastleTheme)
      .op("BackToNormalTheme", &C::BackToNormalTheme);
  // Floor rewards only raise the balance in memory; unlike the coin packs below, they ask for no
  // store write.
  for (const CoinReward& floor : kFloorRewards) {
    // The amount is copied into the closure, which then needs nothing from the table row.
    d.op(floor.operation, [amount = floor.coins](C& k) { k.record.add_coins(amount); });
  }
  for (const CoinReward& pack : kCoinPacks) {
    d.op(pack.operation, [amount = pack.coins](C& k) {
      k.record.add_coins(amount);
      // Storing comes after adding: in the other order the store would hold the balance without
      // the pack.
      k.record.store_coins(k.services().store());
    });
  }
  // The shop's like operations, one registration per row of their tables.
  for (const Skin& skin : kWardrobe) {
    // The loop variable is a reference, so the closure refers to the row of kWardrobe itself and
    // stays good after the loop. Looping by value would leave it referring to a dead copy.
    d.op(skin.switch_operation, [&skin](C& keeper) { keeper.put_on(skin); });
  }
  // The rows are captured by reference here too, so kPurchases must outlive the registered
  // operations.
  for (const Purchase& offer : kPurchases) {
    d.op(offer.operation, [&offer](C& keeper) { keeper.buy(offer); });
  }
  for (const PageMove& move : kPageMoves) {
    d.op(move.operation, [&move](C& keeper) { keeper.move_page(move); });
  }
}

// The labels first show the record as it stands before loading; the refresh of each frame writes
// them again with the loaded values.
void CurrencySystem::start() {
  // A missing label must not keep the record from loading: a later save would write the
  // unloaded zeros over the player's stored progress.
  try {
    // The play counter is written first, so when its label is missing the balance label is skipped
    // as well.
    labels.show(record);
  } catch (const WiringError& e) {
    // Only a wiring error is absorbed and reported with the object's name; another exception would
    // leave start() before the record is loaded.
    services().report("CurrencySystem on \"" + object().label_name() + "\", start: " + e.what());
  }
  // Stands outside the try block so that it runs whether or not the labels could be written.
  record.load(services().store());
}

}  // namespace boingy
