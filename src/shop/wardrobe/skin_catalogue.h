#pragma once

#include <array>
#include <cstdint>

#include "progress/record/record.h"
#include "shop/wardrobe/wardrobe.h"

namespace boingy {

// A skin of the wardrobe: the operation that puts it on, its owned counter, its cover (shown =
// worn) and the button bound to that operation. The offers that sell each skin are the rows of
// offers/purchases.h; its preference key is the key table's.
struct Skin {
  const char* switch_operation;
  std::int32_t Record::*owned;  // null for the default look, which is always owned
  Ref<Object> Wardrobe::*cover;
  Ref<Object> Wardrobe::*switch_button;
};

// Every skin that can be worn, the default look first. The Christmas-tree skin is owned and stored
// but has no cover, so it has no row here. The names are bound by scenes and buttons as spelled,
// "SwitchUnknowBoingy" and "Siwtch..." included.
inline constexpr std::array<Skin, 31> kWardrobe{{
    {"SwitchBoingyCover", nullptr, &Wardrobe::Boingy, &Wardrobe::switchBoingyButton},
    {"SwitchGrumpyCover", &Record::Grumpy, &Wardrobe::GrumpyCover, &Wardrobe::switchGrumpyButton},
    {"SwitchBlueGrumpyCover", &Record::GrumpyBlue, &Wardrobe::BlueGrumpy, &Wardrobe::switchBlueGrumpyButton},
    {"SwitchYellowGrumpyCover", &Record::GrumpyYellow, &Wardrobe::YellowGrumpy, &Wardrobe::switchYellowGrumpyButton},
    {"SwitchCryingBoingyCover", &Record::BoingyCrying, &Wardrobe::Cryingboingy, &Wardrobe::switchCryingBoingyButton},
    {"SwitchCryingGrumpyCover", &Record::GrumpyCrying, &Wardrobe::CryingGrumpy, &Wardrobe::switchCryingGrumpyButton},
    {"SwitchMadCover", &Record::MadBoingy, &Wardrobe::MadBoingyo, &Wardrobe::switchMadBoingyButton},
    {"SwitchGoldCover", &Record::GoldBoingy, &Wardrobe::GoldBoingyC, &Wardrobe::SwitchGoldBoingy},
    {"SwitchCatCover", &Record::catBoingy, &Wardrobe::CatBoingyC, &Wardrobe::SwitchCatBoingy},
    {"SwitchCryingYellowGrumpyCover", &Record::cryingYellowGrumpy, &Wardrobe::CryingYellowGrumpyC,
     &Wardrobe::SwitchCryingYellowGrumpy},
    {"SwitchCryingMadCover", &Record::cryingMadBoingy, &Wardrobe::CryingMadBoingyC, &Wardrobe::SwitchCryingMadBoingy},
    {"SwitchCryingCatCover", &Record::cryingCatBoingy, &Wardrobe::CryingCatBoingyC, &Wardrobe::SwitchCryingCatBoingy},
    {"SwitchSilverCover", &Record::SilverBoingy, &Wardrobe::SilverBoingyC, &Wardrobe::SwitchSilverBoingy},
    {"SwitchUnknowBoingy", &Record::UnknownBoingy, &Wardrobe::UnknownBoingyC, &Wardrobe::SwitchUnknownBoingy},
    {"SwitchTvBoingyCover", &Record::TvBoingy, &Wardrobe::TvBoingyC, &Wardrobe::SwitchTvBoingy},
    {"SwitchPhoneBoingyCover", &Record::PhoneBoingy, &Wardrobe::PhoneBoingyC, &Wardrobe::SwitchPhoneBoingy},
    {"SwitchCryingBlueGrumpyCover", &Record::cryingBlueGrumpy, &Wardrobe::CryingBlueGrumpyC, &Wardrobe::SwitchCryingBlueGrumpy},
    {"SwitchSantaBoingyCover", &Record::SantaBoingy, &Wardrobe::SantaBoingyC, &Wardrobe::SwitchSantaBoingy},
    {"SwitchGingerBreadBoingyCover", &Record::GingerbreadBoingy, &Wardrobe::GingerbreadBoingyC,
     &Wardrobe::SwitchGingerBreadBoingy},
    {"SwitchSkyBoingyCover", &Record::SkyBoingy, &Wardrobe::SkyBoingyC, &Wardrobe::SwitchSkyBoingy},
    {"SwitchPilotBoingyCover", &Record::PilotBoingy, &Wardrobe::PilotBoingyC, &Wardrobe::SwitchPilotBoingy},
    {"SiwtchBunnyBoingyCover", &Record::BunnyBoingy, &Wardrobe::BunnyBoingyC, &Wardrobe::SwitchBunnyBoingy},
    {"SiwtchInvisibleBoingyCover", &Record::InvisibleBoingy, &Wardrobe::InvisibleBoingyC, &Wardrobe::SwitchInvisibleBoingy},
    {"SwitchPrinterBoingyCover", &Record::PrinterBoingy, &Wardrobe::PrinterBoingyC, &Wardrobe::SwitchPrinterBoingy},
    {"SwitchBirdBoingyCover", &Record::BirdBoingy, &Wardrobe::BirdBoingyC, &Wardrobe::SwitchBirdBoingy},
    {"SwitchPencilBoingyCover", &Record::PencilBoingy, &Wardrobe::PencilBoingyC, &Wardrobe::SwitchPencilBoingy},
    {"SwitchShoeBoingyCover", &Record::ShoeBoingy, &Wardrobe::ShoeBoingyC, &Wardrobe::SwitchShoeBoingy},
    {"SwitchBookBoingyCover", &Record::BookBoingy, &Wardrobe::BookBoingyC, &Wardrobe::SwitchBookBoingy},
    {"SwitchBreadBoingyCover", &Record::BreadBoingy, &Wardrobe::BreadBoingyC, &Wardrobe::SwitchBreadBoingy},
    {"SwitchPizzaBoingyCover", &Record::PizzaBoingy, &Wardrobe::PizzaBoingyC, &Wardrobe::SwitchPizzaBoingy},
    {"SwitchFlowerBoingyCover", &Record::FlowerBoingy, &Wardrobe::FlowerBoingyC, &Wardrobe::SwitchFlowerBoingy},
}};

// The wardrobe row of the skin counted by `owned`; a counter without a row does not compile.
constexpr const Skin& skin_of(std::int32_t Record::*owned) {
  for (const Skin& skin : kWardrobe) {
    if (skin.owned == owned) return skin;
  }
  throw "the counter has no wardrobe row";
}

}  // namespace boingy
