#pragma once

#include <string_view>

namespace boingy {

// The system web browser. Only http and https addresses are opened; anything else is refused and
// reported by the opener.
class Browser {
 public:
  virtual ~Browser() = default;
  virtual void open(std::string_view address) = 0;
};

}  // namespace boingy
