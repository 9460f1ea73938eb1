#pragma once

#include <ctime>
#include <optional>
#include <string_view>

#include "scene/calendar.h"

namespace boingy {

// The device's local date, read from the system clock at every call; worked out from it once a
// second (a time zone's rules are looked up for it, which a browser does in its own code: a
// scene that asks every frame would pay for it every frame).
class SystemCalendar final : public Calendar {
 public:
  Date today() const override;

 private:
  mutable std::time_t second_ = static_cast<std::time_t>(-1);  // of `date_`
  mutable Date date_{};
};

// "YYYY-MM-DD" as a real calendar date (leap years included), or nothing.
std::optional<Date> parse_date(std::string_view text);

}  // namespace boingy
