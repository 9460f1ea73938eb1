#include <charconv>
#include <string>

#include "scene/object.h"
#include "shop/offer_calendar.h"

namespace boingy {

namespace {

int to_int(const std::string& text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

constexpr int day_of_year(int month, int day) { return month * 100 + day; }

}  // namespace

// Three readings of the clock, one per part, and the texts turned back into the numbers used:
// around midnight the parts may come from different days, as they always could.
Date CurrencySystem::read_date() {
  const Calendar& calendar = services().calendar();
  Year = std::to_string(calendar.today().year);
  Month = std::to_string(calendar.today().month);
  Day = std::to_string(calendar.today().day);
  return Date{to_int(Year), to_int(Month), to_int(Day)};
}

// Only ever shows: an offer once shown stays so until the next launch.
void CurrencySystem::show_dated_offer(Date date) {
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
