#pragma once

#include <array>
#include <cstdint>

#include "progress/record/record.h"
#include "shop/offers/offers.h"
#include "shop/wardrobe/skin_catalogue.h"

namespace boingy {

namespace refresh {

using R = Record;
using O = Offers;
using Counter = std::int32_t R::*;
using Button = Ref<Object> O::*;

// Owned counters brought back to 1 from 2 or more, in this order. The second offer series and
// the Christmas-tree skin are left as they are.
inline constexpr std::array<Counter, 18> kClamped{
    &R::Grumpy,        &R::GrumpyYellow, &R::GrumpyBlue,         &R::BoingyCrying,     &R::GrumpyCrying,    &R::MadBoingy,
    &R::GoldBoingy,    &R::catBoingy,    &R::cryingYellowGrumpy, &R::cryingMadBoingy,  &R::cryingCatBoingy, &R::SilverBoingy,
    &R::UnknownBoingy, &R::TvBoingy,     &R::PhoneBoingy,        &R::cryingBlueGrumpy, &R::SantaBoingy,     &R::GingerbreadBoingy,
};

// The six skins of the first bundle; owning any of them takes the bundle off the shelf.
inline constexpr std::array<Counter, 6> kFirstBundle{&R::Grumpy,       &R::GrumpyYellow, &R::GrumpyBlue,
                                                     &R::BoingyCrying, &R::GrumpyCrying, &R::MadBoingy};
// The second bundle is on offer while none of these is owned; gold plays no part in it.
inline constexpr std::array<Counter, 3> kSecondBundle{&R::GingerbreadBoingy, &R::ChristmassTreeBoingy, &R::SantaBoingy};
// ...and goes once either of these is owned (the Christmas tree alone does not take it away).
inline constexpr std::array<Counter, 2> kSecondBundleTakenBy{&R::SantaBoingy, &R::GingerbreadBoingy};

// A skin whose buy button the refresh hides together with showing its switch button.
struct SkinWithOffer {
  Skin skin;
  Button buy_button;
};

// The first six skins: their switch button is hidden while worn, and the default look's is left
// alone.
inline constexpr std::array<SkinWithOffer, 6> kFirstSkins{{
    {skin_of(&R::Grumpy), &O::BuyButtonGrumpy},
    {skin_of(&R::BoingyCrying), &O::BuyButtonCryingBoingy},
    {skin_of(&R::GrumpyBlue), &O::BuyButtonBlueGrumpy},
    {skin_of(&R::GrumpyYellow), &O::BuyButtonYellowGrumpy},
    {skin_of(&R::GrumpyCrying), &O::BuyCryingGrumpy},
    {skin_of(&R::MadBoingy), &O::BuyMadBoingy},
}};

// The other 24 skins: while one is worn, the default look's switch button is shown instead.
inline constexpr std::array<Skin, 24> kOtherSkins{
    skin_of(&R::GoldBoingy),      skin_of(&R::catBoingy),        skin_of(&R::cryingYellowGrumpy), skin_of(&R::cryingMadBoingy),
    skin_of(&R::cryingCatBoingy), skin_of(&R::SilverBoingy),     skin_of(&R::UnknownBoingy),      skin_of(&R::TvBoingy),
    skin_of(&R::PhoneBoingy),     skin_of(&R::cryingBlueGrumpy), skin_of(&R::GingerbreadBoingy),  skin_of(&R::SantaBoingy),
    skin_of(&R::SkyBoingy),       skin_of(&R::PilotBoingy),      skin_of(&R::BunnyBoingy),        skin_of(&R::InvisibleBoingy),
    skin_of(&R::PrinterBoingy),   skin_of(&R::BirdBoingy),       skin_of(&R::PencilBoingy),       skin_of(&R::ShoeBoingy),
    skin_of(&R::BookBoingy),      skin_of(&R::BreadBoingy),      skin_of(&R::PizzaBoingy),        skin_of(&R::FlowerBoingy),
};

// Buy buttons hidden while the skin they sell is owned.
struct OwnedOffer {
  Counter owned;
  Button buy_button;
};

inline constexpr std::array<OwnedOffer, 24> kOwnedOffers{{
    {&R::GoldBoingy, &O::BuyGoldBoingy},
    {&R::catBoingy, &O::BuyCatBoingy},
    {&R::cryingYellowGrumpy, &O::BuyYellowCryingBoingy},
    {&R::cryingMadBoingy, &O::BuyCryingMadBoingy},
    {&R::MadBoingy, &O::BuyMadBoingyL},
    {&R::cryingCatBoingy, &O::BuyDay6},
    {&R::SilverBoingy, &O::BuyDay7},
    {&R::UnknownBoingy, &O::BuyDay8},
    {&R::TvBoingy, &O::BuyDay9},
    {&R::PhoneBoingy, &O::BuyDay10},
    {&R::cryingBlueGrumpy, &O::BuyDay11},
    {&R::GrumpyYellow, &O::BuyDay12},
    {&R::SkyBoingy, &O::BuyDay1a},
    {&R::PilotBoingy, &O::BuyDay2a},
    {&R::BunnyBoingy, &O::BuyDay3a},
    {&R::InvisibleBoingy, &O::BuyDay4a},
    {&R::PrinterBoingy, &O::BuyDay5a},
    {&R::BirdBoingy, &O::BuyDay6a},
    {&R::PencilBoingy, &O::BuyDay7a},
    {&R::ShoeBoingy, &O::BuyDay8a},
    {&R::BookBoingy, &O::BuyDay9a},
    {&R::BreadBoingy, &O::BuyDay10a},
    {&R::PizzaBoingy, &O::BuyDay11a},
    {&R::FlowerBoingy, &O::BuyDay12a},
}};

}  // namespace refresh

}  // namespace boingy
