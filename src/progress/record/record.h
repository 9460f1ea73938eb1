#pragma once

#include <cstdint>
#include <string_view>

#include "scene/component_type.h"
#include "scene/services.h"
#include "scene/types.h"

namespace boingy {

// The progress keeper's record: the balance, the owned skin counters, the upgrades, artefacts and
// castle bought, the promo-code flags, and the two counters of play that are never stored. The
// members keep the record's names, odd spellings included, because scenes and the key table
// (saved_keys.h) bind them; all are 0 when the keeper is created.
struct Record {
  static void describe(Describe<Record>& d);

  // Declaration order is the field order of the keeper.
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
  std::int32_t jump_artefacts = 0;   // the scene's "JumpArtefact1", stored as "JumpArtefact"
  std::int32_t speed_artefacts = 0;  // the scene's "JumpArtefact2", stored as "SpeedArtefact1"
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

  // Every key of the key table, in its order, each with the field's value as the default.
  void load(Store& store);
  // SavePlayer: the keys of the full save, in the key table's order.
  void save(Store& store) const;

  void add_coins(std::int32_t amount) { coins = saturating_add(coins, amount); }
  // Writes "Coins" with the balance now.
  void store_coins(Store& store) const;

  // ---- coins and counters of play (coin_rewards.cpp) ----
  // A coin pickup (1) or a bonus zone (2): the balance and the play counter alike.
  void collect(std::int32_t amount);
  void count_jump_artefact() { jump_artefacts = saturating_add(jump_artefacts, 1); }
  void count_speed_artefact() { speed_artefacts = saturating_add(speed_artefacts, 1); }
  // The 1000-coin charge of a speed or jump level; `upgrade` is the message to the hero that
  // raises it.
  void charge_upgrade(Services& services, std::string_view upgrade);
};

}  // namespace boingy
