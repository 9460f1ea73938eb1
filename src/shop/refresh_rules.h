#pragma once

#include <array>
#include <cstdint>

#include "progress/currency_system.h"
#include "shop/skin_catalogue.h"

namespace boingy {

namespace refresh {

using C = CurrencySystem;
using Counter = std::int32_t C::*;
using Button = Ref<Object> C::*;

// Owned counters brought back to 1 from 2 or more, in this order. The second offer series and
// the Christmas-tree skin are left as they are.
inline constexpr std::array<Counter, 18> kClamped{
    &C::Grumpy,          &C::GrumpyYellow,     &C::GrumpyBlue,      &C::BoingyCrying,       &C::GrumpyCrying,
    &C::MadBoingy,       &C::GoldBoingy,       &C::catBoingy,       &C::cryingYellowGrumpy, &C::cryingMadBoingy,
    &C::cryingCatBoingy, &C::SilverBoingy,     &C::UnknownBoingy,   &C::TvBoingy,           &C::PhoneBoingy,
    &C::cryingBlueGrumpy, &C::SantaBoingy,     &C::GingerbreadBoingy,
};

// The six skins of the first bundle; owning any of them takes the bundle off the shelf.
inline constexpr std::array<Counter, 6> kFirstBundle{&C::Grumpy,       &C::GrumpyYellow, &C::GrumpyBlue,
                                                     &C::BoingyCrying, &C::GrumpyCrying, &C::MadBoingy};
// The second bundle is on offer while none of these is owned; gold plays no part in it.
inline constexpr std::array<Counter, 3> kSecondBundle{&C::GingerbreadBoingy, &C::ChristmassTreeBoingy,
                                                      &C::SantaBoingy};
// ...and goes once either of these is owned (the Christmas tree alone does not take it away).
inline constexpr std::array<Counter, 2> kSecondBundleTakenBy{&C::SantaBoingy, &C::GingerbreadBoingy};

// A skin whose buy button the refresh hides together with showing its switch button.
struct SkinWithOffer {
  Skin skin;
  Button buy_button;
};

// The first six skins: their switch button is hidden while worn, and the default look's is left
// alone.
inline constexpr std::array<SkinWithOffer, 6> kFirstSkins{{
    {skin_of(&C::Grumpy), &C::BuyButtonGrumpy},
    {skin_of(&C::BoingyCrying), &C::BuyButtonCryingBoingy},
    {skin_of(&C::GrumpyBlue), &C::BuyButtonBlueGrumpy},
    {skin_of(&C::GrumpyYellow), &C::BuyButtonYellowGrumpy},
    {skin_of(&C::GrumpyCrying), &C::BuyCryingGrumpy},
    {skin_of(&C::MadBoingy), &C::BuyMadBoingy},
}};

// The other 24 skins: while one is worn, the default look's switch button is shown instead.
inline constexpr std::array<Skin, 24> kOtherSkins{
    skin_of(&C::GoldBoingy),       skin_of(&C::catBoingy),       skin_of(&C::cryingYellowGrumpy),
    skin_of(&C::cryingMadBoingy),  skin_of(&C::cryingCatBoingy), skin_of(&C::SilverBoingy),
    skin_of(&C::UnknownBoingy),    skin_of(&C::TvBoingy),        skin_of(&C::PhoneBoingy),
    skin_of(&C::cryingBlueGrumpy), skin_of(&C::GingerbreadBoingy), skin_of(&C::SantaBoingy),
    skin_of(&C::SkyBoingy),        skin_of(&C::PilotBoingy),     skin_of(&C::BunnyBoingy),
    skin_of(&C::InvisibleBoingy),  skin_of(&C::PrinterBoingy),   skin_of(&C::BirdBoingy),
    skin_of(&C::PencilBoingy),     skin_of(&C::ShoeBoingy),      skin_of(&C::BookBoingy),
    skin_of(&C::BreadBoingy),      skin_of(&C::PizzaBoingy),     skin_of(&C::FlowerBoingy),
};

// Buy buttons hidden while the skin they sell is owned.
struct OwnedOffer {
  Counter owned;
  Button buy_button;
};

inline constexpr std::array<OwnedOffer, 24> kOwnedOffers{{
    {&C::GoldBoingy, &C::BuyGoldBoingy},
    {&C::catBoingy, &C::BuyCatBoingy},
    {&C::cryingYellowGrumpy, &C::BuyYellowCryingBoingy},
    {&C::cryingMadBoingy, &C::BuyCryingMadBoingy},
    {&C::MadBoingy, &C::BuyMadBoingyL},
    {&C::cryingCatBoingy, &C::BuyDay6},
    {&C::SilverBoingy, &C::BuyDay7},
    {&C::UnknownBoingy, &C::BuyDay8},
    {&C::TvBoingy, &C::BuyDay9},
    {&C::PhoneBoingy, &C::BuyDay10},
    {&C::cryingBlueGrumpy, &C::BuyDay11},
    {&C::GrumpyYellow, &C::BuyDay12},
    {&C::SkyBoingy, &C::BuyDay1a},
    {&C::PilotBoingy, &C::BuyDay2a},
    {&C::BunnyBoingy, &C::BuyDay3a},
    {&C::InvisibleBoingy, &C::BuyDay4a},
    {&C::PrinterBoingy, &C::BuyDay5a},
    {&C::BirdBoingy, &C::BuyDay6a},
    {&C::PencilBoingy, &C::BuyDay7a},
    {&C::ShoeBoingy, &C::BuyDay8a},
    {&C::BookBoingy, &C::BuyDay9a},
    {&C::BreadBoingy, &C::BuyDay10a},
    {&C::PizzaBoingy, &C::BuyDay11a},
    {&C::FlowerBoingy, &C::BuyDay12a},
}};

}  // namespace refresh

}  // namespace boingy
