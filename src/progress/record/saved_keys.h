#pragma once

#include <array>
#include <cstdint>

#include "progress/record/record.h"

namespace boingy {

// One key of the preference store that the record reads when the keeper starts.
struct SavedKey {
  const char* key;
  std::int32_t Record::*field;
  bool in_full_save;  // written by SavePlayer
};

// Every key the keeper reads, in the order it reads them; SavePlayer writes the marked ones in this
// same order. The keys differ from the field names in places ("BlueGrumpy", "GrumpyYelloe",
// "silverBoingy", "SpeedArtefact1", ...): both are fixed by stored progress and scenes.
inline constexpr std::array<SavedKey, 41> kSavedKeys{{
    {"Coins", &Record::coins, true},
    {"Grumpy", &Record::Grumpy, true},
    {"BlueGrumpy", &Record::GrumpyBlue, true},
    {"GrumpyYelloe", &Record::GrumpyYellow, true},
    {"JumpArtefact", &Record::jump_artefacts, true},
    {"SpeedArtefact1", &Record::speed_artefacts, true},
    {"CryingBoingy", &Record::BoingyCrying, true},
    {"MadBoingy", &Record::MadBoingy, true},
    {"CryingGrumpy", &Record::GrumpyCrying, true},
    {"GoldBoingy", &Record::GoldBoingy, true},
    {"catBoingy", &Record::catBoingy, true},
    {"cryingYellowGrumpy", &Record::cryingYellowGrumpy, true},
    {"cryingMadBoingy", &Record::cryingMadBoingy, true},
    {"cryingCatBoingy", &Record::cryingCatBoingy, true},
    {"silverBoingy", &Record::SilverBoingy, true},
    {"UnknownBoingy", &Record::UnknownBoingy, true},
    {"TvBoingy", &Record::TvBoingy, true},
    {"PhoneBoingy", &Record::PhoneBoingy, true},
    {"cryingBlueGrumpy", &Record::cryingBlueGrumpy, true},
    {"SantaBoingy", &Record::SantaBoingy, true},
    {"GingerBreadBoingy", &Record::GingerbreadBoingy, true},
    {"ChristmassTreeBoingy", &Record::ChristmassTreeBoingy, true},
    // The second offer series is stored only by its buys, never by SavePlayer.
    {"SkyBoingy", &Record::SkyBoingy, false},
    {"PilotBoingy", &Record::PilotBoingy, false},
    {"BunnyBoingy", &Record::BunnyBoingy, false},
    {"InvisibleBoingy", &Record::InvisibleBoingy, false},
    {"PrinterBoingy", &Record::PrinterBoingy, false},
    {"BirdBoingy", &Record::BirdBoingy, false},
    {"PencilBoingy", &Record::PencilBoingy, false},
    {"ShoeBoingy", &Record::ShoeBoingy, false},
    {"BookBoingy", &Record::BookBoingy, false},
    {"BreadBoingy", &Record::BreadBoingy, false},
    {"PizzaBoingy", &Record::PizzaBoingy, false},
    {"FlowerBoingy", &Record::FlowerBoingy, false},
    {"SizeUpgradePlus", &Record::SizeUpgradePlus1, true},
    {"SizeUpgradeMinus", &Record::SizeUpgradeMinus1, true},
    {"CastleTheme", &Record::CastleTheme, true},
    {"Cheat1", &Record::Cheat1, true},
    {"Cheat2", &Record::Cheat2, true},
    // The last two promo-code flags are stored only when granted.
    {"Cheat3", &Record::Cheat3, false},
    {"Cheat4", &Record::Cheat4, false},
}};

}  // namespace boingy
