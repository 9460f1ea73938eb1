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
  std::int32_t CurrencySystem::*owned;  // null for the default look, which is always owned
  Ref<Object> CurrencySystem::*cover;
  Ref<Object> CurrencySystem::*switch_button;
};

// Every skin that can be worn, the default look first. The Christmas-tree skin is owned and stored
// but has no cover, so it has no row here. The names are bound by scenes and buttons as spelled,
// "SwitchUnknowBoingy" and "Siwtch..." included.
inline constexpr std::array<Skin, 31> kWardrobe{{
    {"SwitchBoingyCover", nullptr, &CurrencySystem::Boingy, &CurrencySystem::switchBoingyButton},
    {"SwitchGrumpyCover", &CurrencySystem::Grumpy, &CurrencySystem::GrumpyCover, &CurrencySystem::switchGrumpyButton},
    {"SwitchBlueGrumpyCover", &CurrencySystem::GrumpyBlue, &CurrencySystem::BlueGrumpy,
     &CurrencySystem::switchBlueGrumpyButton},
    {"SwitchYellowGrumpyCover", &CurrencySystem::GrumpyYellow, &CurrencySystem::YellowGrumpy,
     &CurrencySystem::switchYellowGrumpyButton},
    {"SwitchCryingBoingyCover", &CurrencySystem::BoingyCrying, &CurrencySystem::Cryingboingy,
     &CurrencySystem::switchCryingBoingyButton},
    {"SwitchCryingGrumpyCover", &CurrencySystem::GrumpyCrying, &CurrencySystem::CryingGrumpy,
     &CurrencySystem::switchCryingGrumpyButton},
    {"SwitchMadCover", &CurrencySystem::MadBoingy, &CurrencySystem::MadBoingyo, &CurrencySystem::switchMadBoingyButton},
    {"SwitchGoldCover", &CurrencySystem::GoldBoingy, &CurrencySystem::GoldBoingyC, &CurrencySystem::SwitchGoldBoingy},
    {"SwitchCatCover", &CurrencySystem::catBoingy, &CurrencySystem::CatBoingyC, &CurrencySystem::SwitchCatBoingy},
    {"SwitchCryingYellowGrumpyCover", &CurrencySystem::cryingYellowGrumpy, &CurrencySystem::CryingYellowGrumpyC,
     &CurrencySystem::SwitchCryingYellowGrumpy},
    {"SwitchCryingMadCover", &CurrencySystem::cryingMadBoingy, &CurrencySystem::CryingMadBoingyC,
     &CurrencySystem::SwitchCryingMadBoingy},
    {"SwitchCryingCatCover", &CurrencySystem::cryingCatBoingy, &CurrencySystem::CryingCatBoingyC,
     &CurrencySystem::SwitchCryingCatBoingy},
    {"SwitchSilverCover", &CurrencySystem::SilverBoingy, &CurrencySystem::SilverBoingyC,
     &CurrencySystem::SwitchSilverBoingy},
    {"SwitchUnknowBoingy", &CurrencySystem::UnknownBoingy, &CurrencySystem::UnknownBoingyC,
     &CurrencySystem::SwitchUnknownBoingy},
    {"SwitchTvBoingyCover", &CurrencySystem::TvBoingy, &CurrencySystem::TvBoingyC, &CurrencySystem::SwitchTvBoingy},
    {"SwitchPhoneBoingyCover", &CurrencySystem::PhoneBoingy, &CurrencySystem::PhoneBoingyC,
     &CurrencySystem::SwitchPhoneBoingy},
    {"SwitchCryingBlueGrumpyCover", &CurrencySystem::cryingBlueGrumpy, &CurrencySystem::CryingBlueGrumpyC,
     &CurrencySystem::SwitchCryingBlueGrumpy},
    {"SwitchSantaBoingyCover", &CurrencySystem::SantaBoingy, &CurrencySystem::SantaBoingyC,
     &CurrencySystem::SwitchSantaBoingy},
    {"SwitchGingerBreadBoingyCover", &CurrencySystem::GingerbreadBoingy, &CurrencySystem::GingerbreadBoingyC,
     &CurrencySystem::SwitchGingerBreadBoingy},
    {"SwitchSkyBoingyCover", &CurrencySystem::SkyBoingy, &CurrencySystem::SkyBoingyC, &CurrencySystem::SwitchSkyBoingy},
    {"SwitchPilotBoingyCover", &CurrencySystem::PilotBoingy, &CurrencySystem::PilotBoingyC,
     &CurrencySystem::SwitchPilotBoingy},
    {"SiwtchBunnyBoingyCover", &CurrencySystem::BunnyBoingy, &CurrencySystem::BunnyBoingyC,
     &CurrencySystem::SwitchBunnyBoingy},
    {"SiwtchInvisibleBoingyCover", &CurrencySystem::InvisibleBoingy, &CurrencySystem::InvisibleBoingyC,
     &CurrencySystem::SwitchInvisibleBoingy},
    {"SwitchPrinterBoingyCover", &CurrencySystem::PrinterBoingy, &CurrencySystem::PrinterBoingyC,
     &CurrencySystem::SwitchPrinterBoingy},
    {"SwitchBirdBoingyCover", &CurrencySystem::BirdBoingy, &CurrencySystem::BirdBoingyC,
     &CurrencySystem::SwitchBirdBoingy},
    {"SwitchPencilBoingyCover", &CurrencySystem::PencilBoingy, &CurrencySystem::PencilBoingyC,
     &CurrencySystem::SwitchPencilBoingy},
    {"SwitchShoeBoingyCover", &CurrencySystem::ShoeBoingy, &CurrencySystem::ShoeBoingyC,
     &CurrencySystem::SwitchShoeBoingy},
    {"SwitchBookBoingyCover", &CurrencySystem::BookBoingy, &CurrencySystem::BookBoingyC,
     &CurrencySystem::SwitchBookBoingy},
    {"SwitchBreadBoingyCover", &CurrencySystem::BreadBoingy, &CurrencySystem::BreadBoingyC,
     &CurrencySystem::SwitchBreadBoingy},
    {"SwitchPizzaBoingyCover", &CurrencySystem::PizzaBoingy, &CurrencySystem::PizzaBoingyC,
     &CurrencySystem::SwitchPizzaBoingy},
    {"SwitchFlowerBoingyCover", &CurrencySystem::FlowerBoingy, &CurrencySystem::FlowerBoingyC,
     &CurrencySystem::SwitchFlowerBoingy},
}};

// The wardrobe row of the skin counted by `owned`; a counter without a row does not compile.
constexpr const Skin& skin_of(std::int32_t CurrencySystem::*owned) {
  for (const Skin& skin : kWardrobe) {
    if (skin.owned == owned) return skin;
  }
  throw "the counter has no wardrobe row";
}

}  // namespace boingy
