#pragma once

#include <array>

#include "progress/currency_system.h"

namespace boingy {

// A window of days, both ends included, in which the dated offer object is shown.
struct OfferWindow {
  int from_month;
  int from_day;
  int to_month;
  int to_day;
  Ref<Object> CurrencySystem::*offer;
};

// The offers ran in one spring only; on any other date the calendar shows nothing.
inline constexpr int kOfferYear = 2020;

// The windows do not overlap. im30a opens the series and closes it; im11a is followed by im21a.
inline constexpr std::array<OfferWindow, 21> kOfferCalendar{{
    {3, 30, 4, 5, &CurrencySystem::im30a},
    {4, 6, 4, 8, &CurrencySystem::im2a},
    {4, 9, 4, 11, &CurrencySystem::im3a},
    {4, 12, 4, 14, &CurrencySystem::im4a},
    {4, 15, 4, 17, &CurrencySystem::im5a},
    {4, 18, 4, 20, &CurrencySystem::im6a},
    {4, 21, 4, 23, &CurrencySystem::im7a},
    {4, 24, 4, 26, &CurrencySystem::im8a},
    {4, 27, 4, 29, &CurrencySystem::im9a},
    {4, 30, 5, 2, &CurrencySystem::im10a},
    {5, 3, 5, 5, &CurrencySystem::im11a},
    {5, 6, 5, 8, &CurrencySystem::im21a},
    {5, 9, 5, 11, &CurrencySystem::im22a},
    {5, 12, 5, 14, &CurrencySystem::im23a},
    {5, 15, 5, 17, &CurrencySystem::im24a},
    {5, 18, 5, 20, &CurrencySystem::im25a},
    {5, 21, 5, 23, &CurrencySystem::im26a},
    {5, 24, 5, 26, &CurrencySystem::im27a},
    {5, 27, 5, 31, &CurrencySystem::im28a},
    {6, 1, 6, 3, &CurrencySystem::im29a},
    {6, 4, 6, 6, &CurrencySystem::im30a},
}};

}  // namespace boingy
