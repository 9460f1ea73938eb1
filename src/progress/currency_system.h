#pragma once

#include <cstdint>
#include <string_view>

#include "scene/component.h"
#include "scene/component_type.h"

namespace boingy {

// The progress keeper on "MainCamera": the stored record (balance, owned skin counters, upgrades,
// promo-code flags), the coin rewards and charges, and the coin labels. Its fields keep the
// record's names, odd spellings included, because the scene file and the store's keys bind them.
class CurrencySystem final : public Component {
 public:
  static void describe(Describe<CurrencySystem>& d);

  // ---- the record, in declaration order ----
  std::int32_t SkyBoingy = 0;
  std::int32_t PilotBoingy = 0;
  std::int32_t BunnyBoingy = 0;
  std::int32_t InvisibleBoingy = 0;
  std::int32_t PrinterBoingy = 0;
  std::int32_t BirdBoingy = 0;
  std::int32_t PencilBoingy = 0;
  std::int32_t ShoeBoingy = 0;
  std::int32_t BookBoingy = 0;
  std::int32_t BreadBoingy = 0;
  std::int32_t PizzaBoingy = 0;
  std::int32_t FlowerBoingy = 0;
  std::int32_t coins = 0;
  // Coins from pickups and bonus zones since the last Reset; never stored.
  std::int32_t thisSesion = 0;
  std::int32_t Grumpy = 0;
  std::int32_t GrumpyBlue = 0;
  std::int32_t GrumpyYellow = 0;
  std::int32_t BoingyCrying = 0;
  std::int32_t GrumpyCrying = 0;
  std::int32_t MadBoingy = 0;
  std::int32_t GoldBoingy = 0;
  std::int32_t catBoingy = 0;
  std::int32_t cryingYellowGrumpy = 0;
  std::int32_t cryingMadBoingy = 0;
  std::int32_t cryingCatBoingy = 0;
  std::int32_t SilverBoingy = 0;
  std::int32_t UnknownBoingy = 0;
  std::int32_t TvBoingy = 0;
  std::int32_t PhoneBoingy = 0;
  std::int32_t JumpArtefact1 = 0;
  std::int32_t JumpArtefact2 = 0;
  std::int32_t cryingBlueGrumpy = 0;
  std::int32_t SantaBoingy = 0;
  std::int32_t GingerbreadBoingy = 0;
  std::int32_t ChristmassTreeBoingy = 0;
  std::int32_t SizeUpgradePlus1 = 0;
  std::int32_t SizeUpgradeMinus1 = 0;
  // Size steps applied to the hero now; never stored.
  std::int32_t SizeMore = 0;
  std::int32_t SizeLess = 0;
  std::int32_t CastleTheme = 0;
  std::int32_t Cheat1 = 0;
  std::int32_t Cheat2 = 0;
  std::int32_t Cheat3 = 0;
  std::int32_t Cheat4 = 0;

  // ---- the coin labels ----
  Ref<TextLabel> Pop;   // the play counter
  Ref<TextLabel> AllC;  // the balance

  // ---- lifecycle ----
  void start() override;

  // ---- operations ----
  void SavePlayer();
  void Coin();
  void Bonus();
  void Reset();
  void getArtefact();
  void getArtefact1();
  void Minus1000Coins();
  void Minus1000CoinsSpeed();
  // Writes the play counter and the balance into the two labels.
  void Counter();

 private:
  void load();
  void add_coins(std::int32_t amount) { coins = saturating_add(coins, amount); }
  // Writes "Coins" with the balance now.
  void store_coins();
  // The 1000-coin charge of a speed or jump level; `upgrade` is the message that raises it.
  void charge_upgrade(std::string_view upgrade);
};

}  // namespace boingy
