#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "progress/currency_system.h"

namespace boingy {

// One promo code's grant. The code itself is the setting at the same position; the amounts,
// flags and keys are fixed.
struct PromoCode {
  std::string CurrencySystem::*typed;  // the copy of the code field this code is compared with
  std::int32_t CurrencySystem::*flag;  // set once granted; null: grants at every press
  const char* flag_key;
  std::int32_t coins;
};

// In the order in which the code button tests them, which is also the order of the copies.
inline constexpr std::array<PromoCode, 5> kPromoCodes{{
    {&CurrencySystem::Cheat1Text, &CurrencySystem::Cheat1, "Cheat1", 400},
    {&CurrencySystem::Cheat2Text, &CurrencySystem::Cheat2, "Cheat2", 500},
    {&CurrencySystem::Cheat3Text, &CurrencySystem::Cheat3, "Cheat3", 200},
    {&CurrencySystem::Cheat4Text, &CurrencySystem::Cheat4, "Cheat4", 700},
    {&CurrencySystem::Cheat5Text, nullptr, nullptr, 1000000},
}};

}  // namespace boingy
