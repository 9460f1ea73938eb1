#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "progress/currency_system.h"
#include "shop/row_list.h"
#include "shop/stored_field.h"

namespace boingy {

// A counter a purchase raises, and by how much.
struct Raise {
  std::int32_t Record::*counter = nullptr;
  std::int32_t by = 0;
};

// One offer of the shop: a buy button and the operation bound to it. Every purchase runs the same
// steps (purchases.cpp); the rows differ only in their data.
struct Purchase {
  const char* operation;
  std::optional<std::int32_t> price;  // none: free, whatever the balance, and "Coins" is not written
  RowList<Raise, 6> raises;
  Ref<Object> CurrencySystem::*buy_button;
  Ref<Object> CurrencySystem::*switch_button;  // shown before the save message, or null
  bool sends_save;                             // sends "SavePlayer" to "MainCamera", its own keeper
  RowList<StoredField, 7> writes;              // then stores these keys, in order
};

namespace offers {

using C = CurrencySystem;

// The common offer that stores its skin and then the balance itself.
constexpr Purchase direct(const char* operation, std::int32_t price, std::int32_t Record::*counter,
                          Ref<Object> C::*buy_button) {
  return {operation, price, {{counter, 1}}, buy_button, nullptr, false, {stored(counter), stored(&Record::coins)}};
}

// The common offer that shows its skin's switch button and leaves the storing to SavePlayer.
constexpr Purchase by_message(const char* operation, std::int32_t price, std::int32_t Record::*counter,
                              Ref<Object> C::*buy_button, Ref<Object> C::*switch_button) {
  return {operation, price, {{counter, 1}}, buy_button, switch_button, true, {}};
}

}  // namespace offers

inline constexpr std::array<Purchase, 32> kPurchases{{
    // The gold skin is a gift: no price, and the balance is not stored.
    {"BuyGoldBoingyCover", std::nullopt, {{&Record::GoldBoingy, 1}}, &CurrencySystem::BuyGoldBoingy, nullptr,
     false, {stored(&Record::GoldBoingy)}},
    offers::direct("BuyCatBoingyCover", 200, &Record::catBoingy, &CurrencySystem::BuyCatBoingy),
    offers::direct("BuyCryingYellowGrumpyCover", 400, &Record::cryingYellowGrumpy,
                   &CurrencySystem::BuyYellowCryingBoingy),
    offers::direct("BuyCryingMadBoingyCover", 400, &Record::cryingMadBoingy, &CurrencySystem::BuyCryingMadBoingy),
    offers::direct("BuyMadBoingyCoverSpecial", 400, &Record::MadBoingy, &CurrencySystem::BuyMadBoingyL),
    offers::direct("Day6", 200, &Record::cryingCatBoingy, &CurrencySystem::BuyDay6),
    offers::direct("Day7", 1000, &Record::SilverBoingy, &CurrencySystem::BuyDay7),
    offers::direct("Day8", 100, &Record::UnknownBoingy, &CurrencySystem::BuyDay8),
    offers::direct("Day9", 500, &Record::TvBoingy, &CurrencySystem::BuyDay9),
    offers::direct("Day10", 900, &Record::PhoneBoingy, &CurrencySystem::BuyDay10),
    // Saved twice in one press: by SavePlayer, then by its own writes, with the same values.
    {"Day11", 400, {{&Record::cryingBlueGrumpy, 1}}, &CurrencySystem::BuyDay11, nullptr, true,
     {stored(&Record::cryingBlueGrumpy), stored(&Record::coins)}},
    offers::direct("Day12", 50, &Record::GrumpyYellow, &CurrencySystem::BuyDay12),
    // The keys are stored in an order of their own: "MadBoingy" before "CryingGrumpy".
    {"Day13Bundle",
     1000,
     {{&Record::Grumpy, 1},
      {&Record::GrumpyBlue, 1},
      {&Record::GrumpyYellow, 1},
      {&Record::BoingyCrying, 1},
      {&Record::GrumpyCrying, 1},
      {&Record::MadBoingy, 1}},
     &CurrencySystem::BuyDay13to20,
     nullptr,
     false,
     {stored(&Record::Grumpy), stored(&Record::GrumpyBlue), stored(&Record::GrumpyYellow),
      stored(&Record::BoingyCrying), stored(&Record::MadBoingy), stored(&Record::GrumpyCrying),
      stored(&Record::coins)}},
    // Gold is raised by two and stored so; the refresh brings the field back to 1 on the next frame.
    {"Day20Bundle",
     1000,
     {{&Record::SantaBoingy, 1},
      {&Record::GingerbreadBoingy, 1},
      {&Record::ChristmassTreeBoingy, 1},
      {&Record::GoldBoingy, 2}},
     &CurrencySystem::BuyDay21to33,
     nullptr,
     false,
     {stored(&Record::GingerbreadBoingy), stored(&Record::SantaBoingy),
      stored(&Record::ChristmassTreeBoingy), stored(&Record::GoldBoingy),
      stored(&Record::coins)}},
    offers::direct("Day1a", 800, &Record::SkyBoingy, &CurrencySystem::BuyDay1a),
    offers::direct("Day2a", 500, &Record::PilotBoingy, &CurrencySystem::BuyDay2a),
    offers::direct("Day3a", 500, &Record::BunnyBoingy, &CurrencySystem::BuyDay3a),
    offers::direct("Day4a", 500, &Record::InvisibleBoingy, &CurrencySystem::BuyDay4a),
    offers::direct("Day5a", 600, &Record::PrinterBoingy, &CurrencySystem::BuyDay5a),
    offers::direct("Day6a", 500, &Record::BirdBoingy, &CurrencySystem::BuyDay6a),
    offers::direct("Day7a", 400, &Record::PencilBoingy, &CurrencySystem::BuyDay7a),
    offers::direct("Day8a", 300, &Record::ShoeBoingy, &CurrencySystem::BuyDay8a),
    offers::direct("Day9a", 400, &Record::BookBoingy, &CurrencySystem::BuyDay9a),
    offers::direct("Day10a", 100, &Record::BreadBoingy, &CurrencySystem::BuyDay10a),
    offers::direct("Day11a", 400, &Record::PizzaBoingy, &CurrencySystem::BuyDay11a),
    offers::direct("Day12a", 500, &Record::FlowerBoingy, &CurrencySystem::BuyDay12a),
    offers::by_message("BuyGrumpyCover", 200, &Record::Grumpy, &CurrencySystem::BuyButtonGrumpy,
                       &CurrencySystem::switchGrumpyButton),
    offers::by_message("BuyGrumpyBlueCover", 200, &Record::GrumpyBlue, &CurrencySystem::BuyButtonBlueGrumpy,
                       &CurrencySystem::switchBlueGrumpyButton),
    offers::by_message("BuyGrumpyYellowCover", 200, &Record::GrumpyYellow,
                       &CurrencySystem::BuyButtonYellowGrumpy, &CurrencySystem::switchYellowGrumpyButton),
    offers::by_message("BuyCryingBoingyCover", 300, &Record::BoingyCrying,
                       &CurrencySystem::BuyButtonCryingBoingy, &CurrencySystem::switchCryingBoingyButton),
    offers::by_message("BuyCryingGrumpyCover", 500, &Record::GrumpyCrying, &CurrencySystem::BuyCryingGrumpy,
                       &CurrencySystem::switchCryingGrumpyButton),
    offers::by_message("BuyMadBoingyCover", 500, &Record::MadBoingy, &CurrencySystem::BuyMadBoingy,
                       &CurrencySystem::switchMadBoingyButton),
}};

}  // namespace boingy
