/*
 * Supplies the local date from the system clock, cached per second, and turns ten-character date
 * text into a checked calendar date.
 */
#include "platform/calendar.h"

#include <ctime>

namespace boingy {

Date SystemCalendar::today() const {
  const std::time_t now = std::time(nullptr);
  // Past this check `now` is never -1, so the initial `second_` cannot match and pass off an unset
  // `date_` as today.
  if (now == static_cast<std::time_t>(-1)) return Date{};
  if (now == second_) return date_;
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return Date{};
  second_ = now;
  date_ = Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  return date_;
}

namespace {

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` must be 1 to 12, as it indexes the table unchecked; February gives 29 for 2000 but 28
  // for 1900.
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// The digits of text[from, from + count), or -1 if any of them is not a digit.
int digits(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<Date> parse_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const int year = digits(text, 0, 4);
  const int month = digits(text, 5, 2);
  const int day = digits(text, 8, 2);
  // The month range is tested before days_in_month() runs, which keeps its table index in bounds.
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  return Date{year, month, day};
}

}  // namespace boingy
