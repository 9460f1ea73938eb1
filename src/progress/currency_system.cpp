#include "progress/currency_system.h"

#include <string>

#include "progress/coin_rewards.h"
#include "progress/saved_keys.h"
#include "scene/wiring_error.h"

namespace boingy {

namespace {
constexpr std::int32_t kUpgradePrice = 1000;
constexpr const char* kCoinsKey = "Coins";
constexpr const char* kHero = "Boingy";
}  // namespace

void CurrencySystem::describe(Describe<CurrencySystem>& d) {
  using C = CurrencySystem;
  // Fields in declaration order: the record first, then the labels.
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
      .field("AllC", &C::AllC);

  d.op("SavePlayer", &C::SavePlayer)
      .op("Coin", &C::Coin)
      .op("Bonus", &C::Bonus)
      .op("Reset", &C::Reset)
      .op("getArtefact", &C::getArtefact)
      .op("getArtefact1", &C::getArtefact1)
      .op("Minus1000Coins", &C::Minus1000Coins)
      .op("Minus1000CoinsSpeed", &C::Minus1000CoinsSpeed);
  for (const CoinReward& floor : kFloorRewards) {
    d.op(floor.operation, [amount = floor.coins](C& keeper) { keeper.add_coins(amount); });
  }
  for (const CoinReward& pack : kCoinPacks) {
    d.op(pack.operation, [amount = pack.coins](C& keeper) {
      keeper.add_coins(amount);
      keeper.store_coins();
    });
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
