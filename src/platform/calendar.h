#pragma once

#include <optional>
#include <string_view>

#include "scene/calendar.h"

namespace boingy {

// The device's local date, read from the system clock at every call.
class SystemCalendar final : public Calendar {
 public:
  Date today() const override;
};

// "YYYY-MM-DD" as a real calendar date (leap years included), or nothing.
std::optional<Date> parse_date(std::string_view text);

}  // namespace boingy
