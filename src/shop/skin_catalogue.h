#pragma once

#include <array>
#include <cstdint>

#include "progress/currency_system.h"

namespace boingy {

// A skin of the wardrobe: the operation that puts it on, its owned counter, its cover (shown =
// worn) and the button bound to that operation. The offers that sell each skin are the rows of
// purchases.h; its preference key is the key table's.
struct Skin {
  const char* switch_operation;
  std::int32_t Record::*owned;  // null for the default look, which is always owned
  Ref<Object> CurrencySystem::*cover;
  Ref<Object> CurrencySystem::*switch_button;
};

// Every skin that can be worn, the default look first. The Christmas-tree skin is owned and stored
// but has no cover, so it has no row here. The names are bound by scenes and buttons as spelled,
// "SwitchUnknowBoingy" and "Siwtch..." included.
inline constexpr std::array<Skin, 31> kWardrobe{{
    {"SwitchBoingyCover", nullptr, &CurrencySystem::Boingy, &CurrencySystem::switchBoingyButton},
    {"SwitchGrumpyCover", &Record::Grumpy, &CurrencySystem::GrumpyCover, &CurrencySystem::switchGrumpyButton},
    {"SwitchBlueGrumpyCover", &Record::GrumpyBlue, &CurrencySystem::BlueGrumpy,
     &CurrencySystem::switchBlueGrumpyButton},
    {"SwitchYellowGrumpyCover", &Record::GrumpyYellow, &CurrencySystem::YellowGrumpy,
     &CurrencySystem::switchYellowGrumpyButton},
    {"SwitchCryingBoingyCover", &Record::BoingyCrying, &CurrencySystem::Cryingboingy,
     &CurrencySystem::switchCryingBoingyButton},
    {"SwitchCryingGrumpyCover", &Record::GrumpyCrying, &CurrencySystem::CryingGrumpy,
     &CurrencySystem::switchCryingGrumpyButton},
    {"SwitchMadCover", &Record::MadBoingy, &CurrencySystem::MadBoingyo, &CurrencySystem::switchMadBoingyButton},
    {"SwitchGoldCover", &Record::GoldBoingy, &CurrencySystem::GoldBoingyC, &CurrencySystem::SwitchGoldBoingy},
    {"SwitchCatCover", &Record::catBoingy, &CurrencySystem::CatBoingyC, &CurrencySystem::SwitchCatBoingy},
    {"SwitchCryingYellowGrumpyCover", &Record::cryingYellowGrumpy, &CurrencySystem::CryingYellowGrumpyC,
     &CurrencySystem::SwitchCryingYellowGrumpy},
    {"SwitchCryingMadCover", &Record::cryingMadBoingy, &CurrencySystem::CryingMadBoingyC,
     &CurrencySystem::SwitchCryingMadBoingy},
    {"SwitchCryingCatCover", &Record::cryingCatBoingy, &CurrencySystem::CryingCatBoingyC,
     &CurrencySystem::SwitchCryingCatBoingy},
    {"SwitchSilverCover", &Record::SilverBoingy, &CurrencySystem::SilverBoingyC,
     &CurrencySystem::SwitchSilverBoingy},
    {"SwitchUnknowBoingy", &Record::UnknownBoingy, &CurrencySystem::UnknownBoingyC,
     &CurrencySystem::SwitchUnknownBoingy},
    {"SwitchTvBoingyCover", &Record::TvBoingy, &CurrencySystem::TvBoingyC, &CurrencySystem::SwitchTvBoingy},
    {"SwitchPhoneBoingyCover", &Record::PhoneBoingy, &CurrencySystem::PhoneBoingyC,
     &CurrencySystem::SwitchPhoneBoingy},
    {"SwitchCryingBlueGrumpyCover", &Record::cryingBlueGrumpy, &CurrencySystem::CryingBlueGrumpyC,
     &CurrencySystem::SwitchCryingBlueGrumpy},
    {"SwitchSantaBoingyCover", &Record::SantaBoingy, &CurrencySystem::SantaBoingyC,
     &CurrencySystem::SwitchSantaBoingy},
    {"SwitchGingerBreadBoingyCover", &Record::GingerbreadBoingy, &CurrencySystem::GingerbreadBoingyC,
     &CurrencySystem::SwitchGingerBreadBoingy},
    {"SwitchSkyBoingyCover", &Record::SkyBoingy, &CurrencySystem::SkyBoingyC, &CurrencySystem::SwitchSkyBoingy},
    {"SwitchPilotBoingyCover", &Record::PilotBoingy, &CurrencySystem::PilotBoingyC,
     &CurrencySystem::SwitchPilotBoingy},
    {"SiwtchBunnyBoingyCover", &Record::BunnyBoingy, &CurrencySystem::BunnyBoingyC,
     &CurrencySystem::SwitchBunnyBoingy},
    {"SiwtchInvisibleBoingyCover", &Record::InvisibleBoingy, &CurrencySystem::InvisibleBoingyC,
     &CurrencySystem::SwitchInvisibleBoingy},
    {"SwitchPrinterBoingyCover", &Record::PrinterBoingy, &CurrencySystem::PrinterBoingyC,
     &CurrencySystem::SwitchPrinterBoingy},
    {"SwitchBirdBoingyCover", &Record::BirdBoingy, &CurrencySystem::BirdBoingyC,
     &CurrencySystem::SwitchBirdBoingy},
    {"SwitchPencilBoingyCover", &Record::PencilBoingy, &CurrencySystem::PencilBoingyC,
     &CurrencySystem::SwitchPencilBoingy},
    {"SwitchShoeBoingyCover", &Record::ShoeBoingy, &CurrencySystem::ShoeBoingyC,
     &CurrencySystem::SwitchShoeBoingy},
    {"SwitchBookBoingyCover", &Record::BookBoingy, &CurrencySystem::BookBoingyC,
     &CurrencySystem::SwitchBookBoingy},
    {"SwitchBreadBoingyCover", &Record::BreadBoingy, &CurrencySystem::BreadBoingyC,
     &CurrencySystem::SwitchBreadBoingy},
    {"SwitchPizzaBoingyCover", &Record::PizzaBoingy, &CurrencySystem::PizzaBoingyC,
     &CurrencySystem::SwitchPizzaBoingy},
    {"SwitchFlowerBoingyCover", &Record::FlowerBoingy, &CurrencySystem::FlowerBoingyC,
     &CurrencySystem::SwitchFlowerBoingy},
}};

// The wardrobe row of the skin counted by `owned`; a counter without a row does not compile.
constexpr const Skin& skin_of(std::int32_t Record::*owned) {
  for (const Skin& skin : kWardrobe) {
    if (skin.owned == owned) return skin;
  }
  throw "the counter has no wardrobe row";
}

}  // namespace boingy
