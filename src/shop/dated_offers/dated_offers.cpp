#include "shop/dated_offers/dated_offers.h"

#include <charconv>
#include <string>

#include "scene/object.h"
#include "shop/dated_offers/offer_calendar.h"

namespace boingy {

namespace {

int to_int(const std::string& text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

constexpr int day_of_year(int month, int day) {
  return month * 100 + day;
}

}  // namespace

void DatedOffers::describe(Describe<DatedOffers>& d) {
  BOINGY_FIELD(d, Year, Access::Private);
  BOINGY_FIELD(d, Month, Access::Private);
  BOINGY_FIELD(d, Day, Access::Private);
  BOINGY_FIELD(d, im2a);
  BOINGY_FIELD(d, im3a);
  BOINGY_FIELD(d, im4a);
  BOINGY_FIELD(d, im5a);
  BOINGY_FIELD(d, im6a);
  BOINGY_FIELD(d, im7a);
  BOINGY_FIELD(d, im8a);
  BOINGY_FIELD(d, im9a);
  BOINGY_FIELD(d, im10a);
  BOINGY_FIELD(d, im11a);
  BOINGY_FIELD(d, im21a);
  BOINGY_FIELD(d, im22a);
  BOINGY_FIELD(d, im23a);
  BOINGY_FIELD(d, im24a);
  BOINGY_FIELD(d, im25a);
  BOINGY_FIELD(d, im26a);
  BOINGY_FIELD(d, im27a);
  BOINGY_FIELD(d, im28a);
  BOINGY_FIELD(d, im29a);
  BOINGY_FIELD(d, im30a);
}

// Three readings of the clock, one per part, and the texts turned back into the numbers used:
// around midnight the parts may come from different days, as they always could.
Date DatedOffers::read_date(const Calendar& calendar) {
  Year = std::to_string(calendar.today().year);
  Month = std::to_string(calendar.today().month);
  Day = std::to_string(calendar.today().day);
  return Date{to_int(Year), to_int(Month), to_int(Day)};
}

// Only ever shows: an offer once shown stays so until the next launch.
void DatedOffers::show_offer(Date date) {
  if (date.year != kOfferYear) return;
  const int today = day_of_year(date.month, date.day);
  for (const OfferWindow& window : kOfferCalendar) {
    if (today >= day_of_year(window.from_month, window.from_day) && today <= day_of_year(window.to_month, window.to_day)) {
      (this->*window.offer)->show();
      return;
    }
  }
}

}  // namespace boingy
