#pragma once

#include <array>
#include <cstdint>

#include "progress/currency_system.h"

namespace boingy {

// One key of the preference store that the progress keeper reads at start.
struct SavedKey {
  const char* key;
  std::int32_t CurrencySystem::*field;
  bool in_full_save;  // written by SavePlayer
};

// Every key the keeper reads, in the order it reads them; SavePlayer writes the marked ones in this
// same order. The keys differ from the field names in places ("BlueGrumpy", "GrumpyYelloe",
// "silverBoingy", "SpeedArtefact1", ...): both are fixed by stored progress and scenes.
inline constexpr std::array<SavedKey, 41> kSavedKeys{{
    {"Coins", &CurrencySystem::coins, true},
    {"Grumpy", &CurrencySystem::Grumpy, true},
    {"BlueGrumpy", &CurrencySystem::GrumpyBlue, true},
    {"GrumpyYelloe", &CurrencySystem::GrumpyYellow, true},
    {"JumpArtefact", &CurrencySystem::JumpArtefact1, true},
    {"SpeedArtefact1", &CurrencySystem::JumpArtefact2, true},
    {"CryingBoingy", &CurrencySystem::BoingyCrying, true},
    {"MadBoingy", &CurrencySystem::MadBoingy, true},
    {"CryingGrumpy", &CurrencySystem::GrumpyCrying, true},
    {"GoldBoingy", &CurrencySystem::GoldBoingy, true},
    {"catBoingy", &CurrencySystem::catBoingy, true},
    {"cryingYellowGrumpy", &CurrencySystem::cryingYellowGrumpy, true},
    {"cryingMadBoingy", &CurrencySystem::cryingMadBoingy, true},
    {"cryingCatBoingy", &CurrencySystem::cryingCatBoingy, true},
    {"silverBoingy", &CurrencySystem::SilverBoingy, true},
    {"UnknownBoingy", &CurrencySystem::UnknownBoingy, true},
    {"TvBoingy", &CurrencySystem::TvBoingy, true},
    {"PhoneBoingy", &CurrencySystem::PhoneBoingy, true},
    {"cryingBlueGrumpy", &CurrencySystem::cryingBlueGrumpy, true},
    {"SantaBoingy", &CurrencySystem::SantaBoingy, true},
    {"GingerBreadBoingy", &CurrencySystem::GingerbreadBoingy, true},
    {"ChristmassTreeBoingy", &CurrencySystem::ChristmassTreeBoingy, true},
    // The second offer series is stored only by its buys, never by SavePlayer.
    {"SkyBoingy", &CurrencySystem::SkyBoingy, false},
    {"PilotBoingy", &CurrencySystem::PilotBoingy, false},
    {"BunnyBoingy", &CurrencySystem::BunnyBoingy, false},
    {"InvisibleBoingy", &CurrencySystem::InvisibleBoingy, false},
    {"PrinterBoingy", &CurrencySystem::PrinterBoingy, false},
    {"BirdBoingy", &CurrencySystem::BirdBoingy, false},
    {"PencilBoingy", &CurrencySystem::PencilBoingy, false},
    {"ShoeBoingy", &CurrencySystem::ShoeBoingy, false},
    {"BookBoingy", &CurrencySystem::BookBoingy, false},
    {"BreadBoingy", &CurrencySystem::BreadBoingy, false},
    {"PizzaBoingy", &CurrencySystem::PizzaBoingy, false},
    {"FlowerBoingy", &CurrencySystem::FlowerBoingy, false},
    {"SizeUpgradePlus", &CurrencySystem::SizeUpgradePlus1, true},
    {"SizeUpgradeMinus", &CurrencySystem::SizeUpgradeMinus1, true},
    {"CastleTheme", &CurrencySystem::CastleTheme, true},
    {"Cheat1", &CurrencySystem::Cheat1, true},
    {"Cheat2", &CurrencySystem::Cheat2, true},
    // The last two promo-code flags are stored only when granted.
    {"Cheat3", &CurrencySystem::Cheat3, false},
    {"Cheat4", &CurrencySystem::Cheat4, false},
}};

}  // namespace boingy
