#pragma once

#include <array>
#include <cstdint>

#include "progress/currency_system.h"
#include "shop/skin_catalogue.h"

namespace boingy {

namespace refresh {

using C = CurrencySystem;
using Counter = std::int32_t Record::*;
using Button = Ref<Object> C::*;

// Owned counters brought back to 1 from 2 or more, in this order. The second offer series and
// the Christmas-tree skin are left as they are.
inline constexpr std::array<Counter, 18> kClamped{
    &Record::Grumpy,          &Record::GrumpyYellow,     &Record::GrumpyBlue,      &Record::BoingyCrying,       &Record::GrumpyCrying,
    &Record::MadBoingy,       &Record::GoldBoingy,       &Record::catBoingy,       &Record::cryingYellowGrumpy, &Record::cryingMadBoingy,
    &Record::cryingCatBoingy, &Record::SilverBoingy,     &Record::UnknownBoingy,   &Record::TvBoingy,           &Record::PhoneBoingy,
    &Record::cryingBlueGrumpy, &Record::SantaBoingy,     &Record::GingerbreadBoingy,
};

// The six skins of the first bundle; owning any of them takes the bundle off the shelf.
inline constexpr std::array<Counter, 6> kFirstBundle{&Record::Grumpy,       &Record::GrumpyYellow, &Record::GrumpyBlue,
                                                     &Record::BoingyCrying, &Record::GrumpyCrying, &Record::MadBoingy};
// The second bundle is on offer while none of these is owned; gold plays no part in it.
inline constexpr std::array<Counter, 3> kSecondBundle{&Record::GingerbreadBoingy, &Record::ChristmassTreeBoingy,
                                                      &Record::SantaBoingy};
// ...and goes once either of these is owned (the Christmas tree alone does not take it away).
inline constexpr std::array<Counter, 2> kSecondBundleTakenBy{&Record::SantaBoingy, &Record::GingerbreadBoingy};

// A skin whose buy button the refresh hides together with showing its switch button.
struct SkinWithOffer {
  Skin skin;
  Button buy_button;
};

// The first six skins: their switch button is hidden while worn, and the default look's is left
// alone.
inline constexpr std::array<SkinWithOffer, 6> kFirstSkins{{
    {skin_of(&Record::Grumpy), &C::BuyButtonGrumpy},
    {skin_of(&Record::BoingyCrying), &C::BuyButtonCryingBoingy},
    {skin_of(&Record::GrumpyBlue), &C::BuyButtonBlueGrumpy},
    {skin_of(&Record::GrumpyYellow), &C::BuyButtonYellowGrumpy},
    {skin_of(&Record::GrumpyCrying), &C::BuyCryingGrumpy},
    {skin_of(&Record::MadBoingy), &C::BuyMadBoingy},
}};

// The other 24 skins: while one is worn, the default look's switch button is shown instead.
inline constexpr std::array<Skin, 24> kOtherSkins{
    skin_of(&Record::GoldBoingy),       skin_of(&Record::catBoingy),       skin_of(&Record::cryingYellowGrumpy),
    skin_of(&Record::cryingMadBoingy),  skin_of(&Record::cryingCatBoingy), skin_of(&Record::SilverBoingy),
    skin_of(&Record::UnknownBoingy),    skin_of(&Record::TvBoingy),        skin_of(&Record::PhoneBoingy),
    skin_of(&Record::cryingBlueGrumpy), skin_of(&Record::GingerbreadBoingy), skin_of(&Record::SantaBoingy),
    skin_of(&Record::SkyBoingy),        skin_of(&Record::PilotBoingy),     skin_of(&Record::BunnyBoingy),
    skin_of(&Record::InvisibleBoingy),  skin_of(&Record::PrinterBoingy),   skin_of(&Record::BirdBoingy),
    skin_of(&Record::PencilBoingy),     skin_of(&Record::ShoeBoingy),      skin_of(&Record::BookBoingy),
    skin_of(&Record::BreadBoingy),      skin_of(&Record::PizzaBoingy),     skin_of(&Record::FlowerBoingy),
};

// Buy buttons hidden while the skin they sell is owned.
struct OwnedOffer {
  Counter owned;
  Button buy_button;
};

inline constexpr std::array<OwnedOffer, 24> kOwnedOffers{{
    {&Record::GoldBoingy, &C::BuyGoldBoingy},
    {&Record::catBoingy, &C::BuyCatBoingy},
    {&Record::cryingYellowGrumpy, &C::BuyYellowCryingBoingy},
    {&Record::cryingMadBoingy, &C::BuyCryingMadBoingy},
    {&Record::MadBoingy, &C::BuyMadBoingyL},
    {&Record::cryingCatBoingy, &C::BuyDay6},
    {&Record::SilverBoingy, &C::BuyDay7},
    {&Record::UnknownBoingy, &C::BuyDay8},
    {&Record::TvBoingy, &C::BuyDay9},
    {&Record::PhoneBoingy, &C::BuyDay10},
    {&Record::cryingBlueGrumpy, &C::BuyDay11},
    {&Record::GrumpyYellow, &C::BuyDay12},
    {&Record::SkyBoingy, &C::BuyDay1a},
    {&Record::PilotBoingy, &C::BuyDay2a},
    {&Record::BunnyBoingy, &C::BuyDay3a},
    {&Record::InvisibleBoingy, &C::BuyDay4a},
    {&Record::PrinterBoingy, &C::BuyDay5a},
    {&Record::BirdBoingy, &C::BuyDay6a},
    {&Record::PencilBoingy, &C::BuyDay7a},
    {&Record::ShoeBoingy, &C::BuyDay8a},
    {&Record::BookBoingy, &C::BuyDay9a},
    {&Record::BreadBoingy, &C::BuyDay10a},
    {&Record::PizzaBoingy, &C::BuyDay11a},
    {&Record::FlowerBoingy, &C::BuyDay12a},
}};

}  // namespace refresh

}  // namespace boingy
