#pragma once

#include <array>

#include "shop/dated_offers/dated_offers.h"

namespace boingy {

// A window of days, both ends included, in which the dated offer object is shown.
struct OfferWindow {
  int from_month;
  int from_day;
  int to_month;
  int to_day;
  Ref<Object> DatedOffers::*offer;
};

// The offers ran in one spring only; on any other date the calendar shows nothing.
inline constexpr int kOfferYear = 2020;

// The windows do not overlap. im30a opens the series and closes it; im11a is followed by im21a.
inline constexpr std::array<OfferWindow, 21> kOfferCalendar{{
    {3, 30, 4, 5, &DatedOffers::im30a},  {4, 6, 4, 8, &DatedOffers::im2a},    {4, 9, 4, 11, &DatedOffers::im3a},
    {4, 12, 4, 14, &DatedOffers::im4a},  {4, 15, 4, 17, &DatedOffers::im5a},  {4, 18, 4, 20, &DatedOffers::im6a},
    {4, 21, 4, 23, &DatedOffers::im7a},  {4, 24, 4, 26, &DatedOffers::im8a},  {4, 27, 4, 29, &DatedOffers::im9a},
    {4, 30, 5, 2, &DatedOffers::im10a},  {5, 3, 5, 5, &DatedOffers::im11a},   {5, 6, 5, 8, &DatedOffers::im21a},
    {5, 9, 5, 11, &DatedOffers::im22a},  {5, 12, 5, 14, &DatedOffers::im23a}, {5, 15, 5, 17, &DatedOffers::im24a},
    {5, 18, 5, 20, &DatedOffers::im25a}, {5, 21, 5, 23, &DatedOffers::im26a}, {5, 24, 5, 26, &DatedOffers::im27a},
    {5, 27, 5, 31, &DatedOffers::im28a}, {6, 1, 6, 3, &DatedOffers::im29a},   {6, 4, 6, 6, &DatedOffers::im30a},
}};

}  // namespace boingy
