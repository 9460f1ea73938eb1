#include "progress/currency_system.h"

#include <string>

#include "progress/coin_rewards.h"
#include "progress/saved_keys.h"
#include "scene/wiring_error.h"
#include "shop/navigation.h"
#include "shop/purchases.h"
#include "shop/skin_catalogue.h"

namespace boingy {

namespace {
constexpr std::int32_t kUpgradePrice = 1000;
constexpr const char* kCoinsKey = "Coins";
constexpr const char* kHero = "Boingy";
}  // namespace

void CurrencySystem::describe(Describe<CurrencySystem>& d) {
  using C = CurrencySystem;
  // Fields in declaration order: the record, the labels, then the fields of the promo codes and
  // of the shop, group by group.
  d.field("SkyBoingy", &C::SkyBoingy)
      .field("PilotBoingy", &C::PilotBoingy)
      .field("BunnyBoingy", &C::BunnyBoingy)
      .field("InvisibleBoingy", &C::InvisibleBoingy)
      .field("PrinterBoingy", &C::PrinterBoingy)
      .field("BirdBoingy", &C::BirdBoingy)
      .field("PencilBoingy", &C::PencilBoingy)
      .field("ShoeBoingy", &C::ShoeBoingy)
      .field("BookBoingy", &C::BookBoingy)
      .field("BreadBoingy", &C::BreadBoingy)
      .field("PizzaBoingy", &C::PizzaBoingy)
      .field("FlowerBoingy", &C::FlowerBoingy)
      .field("coins", &C::coins)
      .field("thisSesion", &C::thisSesion)
      .field("Grumpy", &C::Grumpy)
      .field("GrumpyBlue", &C::GrumpyBlue)
      .field("GrumpyYellow", &C::GrumpyYellow)
      .field("BoingyCrying", &C::BoingyCrying)
      .field("GrumpyCrying", &C::GrumpyCrying)
      .field("MadBoingy", &C::MadBoingy)
      .field("GoldBoingy", &C::GoldBoingy)
      .field("catBoingy", &C::catBoingy)
      .field("cryingYellowGrumpy", &C::cryingYellowGrumpy)
      .field("cryingMadBoingy", &C::cryingMadBoingy)
      .field("cryingCatBoingy", &C::cryingCatBoingy)
      .field("SilverBoingy", &C::SilverBoingy)
      .field("UnknownBoingy", &C::UnknownBoingy)
      .field("TvBoingy", &C::TvBoingy)
      .field("PhoneBoingy", &C::PhoneBoingy)
      .field("JumpArtefact1", &C::JumpArtefact1)
      .field("JumpArtefact2", &C::JumpArtefact2)
      .field("cryingBlueGrumpy", &C::cryingBlueGrumpy)
      .field("SantaBoingy", &C::SantaBoingy)
      .field("GingerbreadBoingy", &C::GingerbreadBoingy)
      .field("ChristmassTreeBoingy", &C::ChristmassTreeBoingy)
      .field("SizeUpgradePlus1", &C::SizeUpgradePlus1)
      .field("SizeUpgradeMinus1", &C::SizeUpgradeMinus1)
      .field("SizeMore", &C::SizeMore)
      .field("SizeLess", &C::SizeLess)
      .field("CastleTheme", &C::CastleTheme)
      .field("Cheat1", &C::Cheat1)
      .field("Cheat2", &C::Cheat2)
      .field("Cheat3", &C::Cheat3)
      .field("Cheat4", &C::Cheat4)
      .field("Pop", &C::Pop)
      .field("AllC", &C::AllC)
      .field("InputField", &C::InputField)
      .field("Cheat1Text", &C::Cheat1Text)
      .field("Cheat2Text", &C::Cheat2Text)
      .field("Cheat3Text", &C::Cheat3Text)
      .field("Cheat4Text", &C::Cheat4Text)
      .field("Cheat5Text", &C::Cheat5Text)
      .field("Boingy", &C::Boingy)
      .field("switchBoingyButton", &C::switchBoingyButton)
      .field("GrumpyCover", &C::GrumpyCover)
      .field("switchGrumpyButton", &C::switchGrumpyButton)
      .field("BlueGrumpy", &C::BlueGrumpy)
      .field("switchBlueGrumpyButton", &C::switchBlueGrumpyButton)
      .field("YellowGrumpy", &C::YellowGrumpy)
      .field("switchYellowGrumpyButton", &C::switchYellowGrumpyButton)
      .field("Cryingboingy", &C::Cryingboingy)
      .field("switchCryingBoingyButton", &C::switchCryingBoingyButton)
      .field("CryingGrumpy", &C::CryingGrumpy)
      .field("switchCryingGrumpyButton", &C::switchCryingGrumpyButton)
      .field("MadBoingyo", &C::MadBoingyo)
      .field("switchMadBoingyButton", &C::switchMadBoingyButton)
      .field("GoldBoingyC", &C::GoldBoingyC)
      .field("SwitchGoldBoingy", &C::SwitchGoldBoingy)
      .field("CatBoingyC", &C::CatBoingyC)
      .field("SwitchCatBoingy", &C::SwitchCatBoingy)
      .field("CryingYellowGrumpyC", &C::CryingYellowGrumpyC)
      .field("SwitchCryingYellowGrumpy", &C::SwitchCryingYellowGrumpy)
      .field("CryingMadBoingyC", &C::CryingMadBoingyC)
      .field("SwitchCryingMadBoingy", &C::SwitchCryingMadBoingy)
      .field("CryingCatBoingyC", &C::CryingCatBoingyC)
      .field("SwitchCryingCatBoingy", &C::SwitchCryingCatBoingy)
      .field("SilverBoingyC", &C::SilverBoingyC)
      .field("SwitchSilverBoingy", &C::SwitchSilverBoingy)
      .field("UnknownBoingyC", &C::UnknownBoingyC)
      .field("SwitchUnknownBoingy", &C::SwitchUnknownBoingy)
      .field("TvBoingyC", &C::TvBoingyC)
      .field("SwitchTvBoingy", &C::SwitchTvBoingy)
      .field("PhoneBoingyC", &C::PhoneBoingyC)
      .field("SwitchPhoneBoingy", &C::SwitchPhoneBoingy)
      .field("CryingBlueGrumpyC", &C::CryingBlueGrumpyC)
      .field("SwitchCryingBlueGrumpy", &C::SwitchCryingBlueGrumpy)
      .field("SantaBoingyC", &C::SantaBoingyC)
      .field("SwitchSantaBoingy", &C::SwitchSantaBoingy)
      .field("GingerbreadBoingyC", &C::GingerbreadBoingyC)
      .field("SwitchGingerBreadBoingy", &C::SwitchGingerBreadBoingy)
      .field("SkyBoingyC", &C::SkyBoingyC)
      .field("SwitchSkyBoingy", &C::SwitchSkyBoingy)
      .field("PilotBoingyC", &C::PilotBoingyC)
      .field("SwitchPilotBoingy", &C::SwitchPilotBoingy)
      .field("BunnyBoingyC", &C::BunnyBoingyC)
      .field("SwitchBunnyBoingy", &C::SwitchBunnyBoingy)
      .field("InvisibleBoingyC", &C::InvisibleBoingyC)
      .field("SwitchInvisibleBoingy", &C::SwitchInvisibleBoingy)
      .field("PrinterBoingyC", &C::PrinterBoingyC)
      .field("SwitchPrinterBoingy", &C::SwitchPrinterBoingy)
      .field("BirdBoingyC", &C::BirdBoingyC)
      .field("SwitchBirdBoingy", &C::SwitchBirdBoingy)
      .field("PencilBoingyC", &C::PencilBoingyC)
      .field("SwitchPencilBoingy", &C::SwitchPencilBoingy)
      .field("ShoeBoingyC", &C::ShoeBoingyC)
      .field("SwitchShoeBoingy", &C::SwitchShoeBoingy)
      .field("BookBoingyC", &C::BookBoingyC)
      .field("SwitchBookBoingy", &C::SwitchBookBoingy)
      .field("BreadBoingyC", &C::BreadBoingyC)
      .field("SwitchBreadBoingy", &C::SwitchBreadBoingy)
      .field("PizzaBoingyC", &C::PizzaBoingyC)
      .field("SwitchPizzaBoingy", &C::SwitchPizzaBoingy)
      .field("FlowerBoingyC", &C::FlowerBoingyC)
      .field("SwitchFlowerBoingy", &C::SwitchFlowerBoingy)
      .field("BuyGoldBoingy", &C::BuyGoldBoingy)
      .field("BuyCatBoingy", &C::BuyCatBoingy)
      .field("BuyYellowCryingBoingy", &C::BuyYellowCryingBoingy)
      .field("BuyCryingMadBoingy", &C::BuyCryingMadBoingy)
      .field("BuyMadBoingyL", &C::BuyMadBoingyL)
      .field("BuyDay6", &C::BuyDay6)
      .field("BuyDay7", &C::BuyDay7)
      .field("BuyDay8", &C::BuyDay8)
      .field("BuyDay9", &C::BuyDay9)
      .field("BuyDay10", &C::BuyDay10)
      .field("BuyDay11", &C::BuyDay11)
      .field("BuyDay12", &C::BuyDay12)
      .field("BuyDay13to20", &C::BuyDay13to20)
      .field("BuyDay21to33", &C::BuyDay21to33)
      .field("BuyDay1a", &C::BuyDay1a)
      .field("BuyDay2a", &C::BuyDay2a)
      .field("BuyDay3a", &C::BuyDay3a)
      .field("BuyDay4a", &C::BuyDay4a)
      .field("BuyDay5a", &C::BuyDay5a)
      .field("BuyDay6a", &C::BuyDay6a)
      .field("BuyDay7a", &C::BuyDay7a)
      .field("BuyDay8a", &C::BuyDay8a)
      .field("BuyDay9a", &C::BuyDay9a)
      .field("BuyDay10a", &C::BuyDay10a)
      .field("BuyDay11a", &C::BuyDay11a)
      .field("BuyDay12a", &C::BuyDay12a)
      .field("BuyButtonGrumpy", &C::BuyButtonGrumpy)
      .field("BuyButtonBlueGrumpy", &C::BuyButtonBlueGrumpy)
      .field("BuyButtonYellowGrumpy", &C::BuyButtonYellowGrumpy)
      .field("BuyButtonCryingBoingy", &C::BuyButtonCryingBoingy)
      .field("BuyCryingGrumpy", &C::BuyCryingGrumpy)
      .field("BuyMadBoingy", &C::BuyMadBoingy)
      .field("BuyCastleThemeButton", &C::BuyCastleThemeButton)
      .field("EnterCastleThemeButton", &C::EnterCastleThemeButton)
      .field("PlusSign", &C::PlusSign)
      .field("MinusSign", &C::MinusSign)
      .field("SpeedPlus", &C::SpeedPlus)
      .field("SpeedMinus", &C::SpeedMinus)
      .field("Imm1", &C::Imm1)
      .field("Imm2", &C::Imm2)
      .field("Iml1", &C::Iml1)
      .field("Iml2", &C::Iml2)
      .field("Year", &C::Year, Access::Private)
      .field("Month", &C::Month, Access::Private)
      .field("Day", &C::Day, Access::Private)
      .field("im2a", &C::im2a)
      .field("im3a", &C::im3a)
      .field("im4a", &C::im4a)
      .field("im5a", &C::im5a)
      .field("im6a", &C::im6a)
      .field("im7a", &C::im7a)
      .field("im8a", &C::im8a)
      .field("im9a", &C::im9a)
      .field("im10a", &C::im10a)
      .field("im11a", &C::im11a)
      .field("im21a", &C::im21a)
      .field("im22a", &C::im22a)
      .field("im23a", &C::im23a)
      .field("im24a", &C::im24a)
      .field("im25a", &C::im25a)
      .field("im26a", &C::im26a)
      .field("im27a", &C::im27a)
      .field("im28a", &C::im28a)
      .field("im29a", &C::im29a)
      .field("im30a", &C::im30a)
      .field("x", &C::x)
      .field("y", &C::y)
      .field("z", &C::z)
      .field("BoingyMAIN", &C::BoingyMAIN)
      .field("NormalMenu", &C::NormalMenu)
      .field("CastleMenu", &C::CastleMenu)
      .field("Play", &C::Play)
      .field("ShopButton", &C::ShopButton)
      .field("UnderCover", &C::UnderCover)
      .field("UnderCoverButton", &C::UnderCoverButton)
      .field("Shop", &C::Shop)
      .field("S", &C::S)
      .field("SizeMenu", &C::SizeMenu)
      .field("BackGround", &C::BackGround)
      .field("Back", &C::Back)
      .field("P4", &C::P4)
      .field("P5", &C::P5)
      .field("UnderCover2", &C::UnderCover2)
      .field("UnderCover3", &C::UnderCover3)
      .field("infoa", &C::infoa)
      .field("NEC", &C::NEC)
      .field("B", &C::B)
      .field("im1", &C::im1)
      .field("im2", &C::im2)
      .field("im3", &C::im3)
      .field("im4", &C::im4)
      .field("im5", &C::im5)
      .field("im6", &C::im6);

  d.op("SavePlayer", &C::SavePlayer)
      .op("Coin", &C::Coin)
      .op("Bonus", &C::Bonus)
      .op("Reset", &C::Reset)
      .op("getArtefact", &C::getArtefact)
      .op("getArtefact1", &C::getArtefact1)
      .op("Minus1000Coins", &C::Minus1000Coins)
      .op("Minus1000CoinsSpeed", &C::Minus1000CoinsSpeed)
      .op("CheatZ1", &C::CheatZ1)
      .op("URL", &C::URL)
      .op("SizePlus1", &C::SizePlus1)
      .op("SizeMinus1", &C::SizeMinus1)
      .op("BuySizeMore", &C::BuySizeMore)
      .op("BuySizeLess", &C::BuySizeLess)
      .op("BuyCastleTheme", &C::BuyCastleTheme)
      .op("EnterCastleTheme", &C::EnterCastleTheme)
      .op("BackToNormalTheme", &C::BackToNormalTheme);
  for (const CoinReward& floor : kFloorRewards) {
    d.op(floor.operation, [amount = floor.coins](C& keeper) { keeper.add_coins(amount); });
  }
  for (const CoinReward& pack : kCoinPacks) {
    d.op(pack.operation, [amount = pack.coins](C& keeper) {
      keeper.add_coins(amount);
      keeper.store_coins();
    });
  }
  // The shop's like operations, one registration per row of their tables.
  for (const Skin& skin : kWardrobe) {
    d.op(skin.switch_operation, [&skin](C& keeper) { keeper.put_on(skin); });
  }
  for (const Purchase& offer : kPurchases) {
    d.op(offer.operation, [&offer](C& keeper) { keeper.buy(offer); });
  }
  for (const PageMove& move : kPageMoves) {
    d.op(move.operation, [&move](C& keeper) { keeper.move_page(move); });
  }
}

void CurrencySystem::start() {
  // A missing label must not keep the record from loading: a later save would write the
  // unloaded zeros over the player's stored progress.
  try {
    Counter();
  } catch (const WiringError& e) {
    services().report("CurrencySystem on \"" + object().label_name() + "\", start: " + e.what());
  }
  load();
}

void CurrencySystem::load() {
  Store& store = services().store();
  for (const SavedKey& row : kSavedKeys) this->*row.field = store.get_int(row.key, this->*row.field);
}

void CurrencySystem::SavePlayer() {
  Store& store = services().store();
  for (const SavedKey& row : kSavedKeys) {
    if (row.in_full_save) store.set_int(row.key, this->*row.field);
  }
}

void CurrencySystem::Counter() {
  Pop->text = std::to_string(thisSesion);
  AllC->text = std::to_string(coins);
}

void CurrencySystem::Coin() {
  add_coins(1);
  thisSesion = saturating_add(thisSesion, 1);
}

void CurrencySystem::Bonus() {
  add_coins(2);
  thisSesion = saturating_add(thisSesion, 2);
}

void CurrencySystem::Reset() { thisSesion = 0; }

void CurrencySystem::getArtefact() { JumpArtefact1 = saturating_add(JumpArtefact1, 1); }

void CurrencySystem::getArtefact1() { JumpArtefact2 = saturating_add(JumpArtefact2, 1); }

void CurrencySystem::Minus1000Coins() { charge_upgrade("JumpUp"); }

void CurrencySystem::Minus1000CoinsSpeed() { charge_upgrade("SpeedUp"); }

void CurrencySystem::charge_upgrade(std::string_view upgrade) {
  if (coins < kUpgradePrice) return;
  // The hero is looked for before the coins are taken: an upgrade that cannot be delivered must
  // not cost the player 1000 coins.
  if (find(kHero) == nullptr) {
    throw WiringError("no shown object is named \"" + std::string(kHero) + "\" to receive \"" + std::string(upgrade) +
                      "\"; no coins were taken");
  }
  coins -= kUpgradePrice;
  send(kHero, upgrade);
  store_coins();
}

void CurrencySystem::store_coins() { services().store().set_int(kCoinsKey, coins); }

}  // namespace boingy
