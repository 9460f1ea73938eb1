#pragma once

namespace boingy {

struct Date {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// The device's local date.
class Calendar {
 public:
  virtual ~Calendar() = default;
  virtual Date today() const = 0;
};

}  // namespace boingy
