#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "progress/record/record.h"
#include "shop/offers/offers.h"
#include "shop/row_list.h"
#include "shop/stored_field.h"
#include "shop/wardrobe/wardrobe.h"

namespace boingy {

// A counter a purchase raises, and by how much.
struct Raise {
  std::int32_t Record::*counter = nullptr;
  std::int32_t by = 0;
};

// One offer of the shop: a buy button and the operation bound to it. Every purchase runs the same
// steps (Offers::buy); the rows differ only in their data.
struct Purchase {
  const char* operation;
  std::optional<std::int32_t> price;  // none: free, whatever the balance, and "Coins" is not written
  RowList<Raise, 6> raises;
  Ref<Object> Offers::*buy_button;
  Ref<Object> Wardrobe::*switch_button;  // shown before the save message, or null
  bool sends_save;                       // sends "SavePlayer" to "MainCamera", its own keeper
  RowList<StoredField, 7> writes;        // then stores these keys, in order
};

namespace offers {

using O = Offers;
using W = Wardrobe;

// The common offer that stores its skin and then the balance itself.
constexpr Purchase direct(const char* operation, std::int32_t price, std::int32_t Record::*counter, Ref<Object> O::*buy_button) {
  return {operation, price, {{counter, 1}}, buy_button, nullptr, false, {stored(counter), stored(&Record::coins)}};
}

// The common offer that shows its skin's switch button and leaves the storing to SavePlayer.
constexpr Purchase by_message(const char* operation, std::int32_t price, std::int32_t Record::*counter,
                              Ref<Object> O::*buy_button, Ref<Object> W::*switch_button) {
  return {operation, price, {{counter, 1}}, buy_button, switch_button, true, {}};
}

}  // namespace offers

inline constexpr std::array<Purchase, 32> kPurchases{{
    // The gold skin is a gift: no price, and the balance is not stored.
    {"BuyGoldBoingyCover",
     std::nullopt,
     {{&Record::GoldBoingy, 1}},
     &Offers::BuyGoldBoingy,
     nullptr,
     false,
     {stored(&Record::GoldBoingy)}},
    offers::direct("BuyCatBoingyCover", 200, &Record::catBoingy, &Offers::BuyCatBoingy),
    offers::direct("BuyCryingYellowGrumpyCover", 400, &Record::cryingYellowGrumpy, &Offers::BuyYellowCryingBoingy),
    offers::direct("BuyCryingMadBoingyCover", 400, &Record::cryingMadBoingy, &Offers::BuyCryingMadBoingy),
    offers::direct("BuyMadBoingyCoverSpecial", 400, &Record::MadBoingy, &Offers::BuyMadBoingyL),
    offers::direct("Day6", 200, &Record::cryingCatBoingy, &Offers::BuyDay6),
    offers::direct("Day7", 1000, &Record::SilverBoingy, &Offers::BuyDay7),
    offers::direct("Day8", 100, &Record::UnknownBoingy, &Offers::BuyDay8),
    offers::direct("Day9", 500, &Record::TvBoingy, &Offers::BuyDay9),
    offers::direct("Day10", 900, &Record::PhoneBoingy, &Offers::BuyDay10),
    // Saved twice in one press: by SavePlayer, then by its own writes, with the same values.
    {"Day11",
     400,
     {{&Record::cryingBlueGrumpy, 1}},
     &Offers::BuyDay11,
     nullptr,
     true,
     {stored(&Record::cryingBlueGrumpy), stored(&Record::coins)}},
    offers::direct("Day12", 50, &Record::GrumpyYellow, &Offers::BuyDay12),
    // The keys are stored in an order of their own: "MadBoingy" before "CryingGrumpy".
    {"Day13Bundle",
     1000,
     {{&Record::Grumpy, 1},
      {&Record::GrumpyBlue, 1},
      {&Record::GrumpyYellow, 1},
      {&Record::BoingyCrying, 1},
      {&Record::GrumpyCrying, 1},
      {&Record::MadBoingy, 1}},
     &Offers::BuyDay13to20,
     nullptr,
     false,
     {stored(&Record::Grumpy), stored(&Record::GrumpyBlue), stored(&Record::GrumpyYellow), stored(&Record::BoingyCrying),
      stored(&Record::MadBoingy), stored(&Record::GrumpyCrying), stored(&Record::coins)}},
    // Gold is raised by two and stored so; the refresh brings the field back to 1 on the next frame.
    {"Day20Bundle",
     1000,
     {{&Record::SantaBoingy, 1}, {&Record::GingerbreadBoingy, 1}, {&Record::ChristmassTreeBoingy, 1}, {&Record::GoldBoingy, 2}},
     &Offers::BuyDay21to33,
     nullptr,
     false,
     {stored(&Record::GingerbreadBoingy), stored(&Record::SantaBoingy), stored(&Record::ChristmassTreeBoingy),
      stored(&Record::GoldBoingy), stored(&Record::coins)}},
    offers::direct("Day1a", 800, &Record::SkyBoingy, &Offers::BuyDay1a),
    offers::direct("Day2a", 500, &Record::PilotBoingy, &Offers::BuyDay2a),
    offers::direct("Day3a", 500, &Record::BunnyBoingy, &Offers::BuyDay3a),
    offers::direct("Day4a", 500, &Record::InvisibleBoingy, &Offers::BuyDay4a),
    offers::direct("Day5a", 600, &Record::PrinterBoingy, &Offers::BuyDay5a),
    offers::direct("Day6a", 500, &Record::BirdBoingy, &Offers::BuyDay6a),
    offers::direct("Day7a", 400, &Record::PencilBoingy, &Offers::BuyDay7a),
    offers::direct("Day8a", 300, &Record::ShoeBoingy, &Offers::BuyDay8a),
    offers::direct("Day9a", 400, &Record::BookBoingy, &Offers::BuyDay9a),
    offers::direct("Day10a", 100, &Record::BreadBoingy, &Offers::BuyDay10a),
    offers::direct("Day11a", 400, &Record::PizzaBoingy, &Offers::BuyDay11a),
    offers::direct("Day12a", 500, &Record::FlowerBoingy, &Offers::BuyDay12a),
    offers::by_message("BuyGrumpyCover", 200, &Record::Grumpy, &Offers::BuyButtonGrumpy, &Wardrobe::switchGrumpyButton),
    offers::by_message("BuyGrumpyBlueCover", 200, &Record::GrumpyBlue, &Offers::BuyButtonBlueGrumpy,
                       &Wardrobe::switchBlueGrumpyButton),
    offers::by_message("BuyGrumpyYellowCover", 200, &Record::GrumpyYellow, &Offers::BuyButtonYellowGrumpy,
                       &Wardrobe::switchYellowGrumpyButton),
    offers::by_message("BuyCryingBoingyCover", 300, &Record::BoingyCrying, &Offers::BuyButtonCryingBoingy,
                       &Wardrobe::switchCryingBoingyButton),
    offers::by_message("BuyCryingGrumpyCover", 500, &Record::GrumpyCrying, &Offers::BuyCryingGrumpy,
                       &Wardrobe::switchCryingGrumpyButton),
    offers::by_message("BuyMadBoingyCover", 500, &Record::MadBoingy, &Offers::BuyMadBoingy, &Wardrobe::switchMadBoingyButton),
}};

}  // namespace boingy
