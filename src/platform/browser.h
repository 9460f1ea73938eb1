#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "scene/browser.h"
#include "scene/web_address.h"

namespace boingy {

// Opens addresses with the desktop's opener (xdg-open), spawned directly with the address as its
// one argument: no shell ever sees it. Anything but a web address is refused and reported.
class SystemBrowser final : public Browser {
 public:
  using Reporter = std::function<void(const std::string&)>;
  explicit SystemBrowser(Reporter report) : report_(std::move(report)) {}
  void open(std::string_view address) override;

 private:
  Reporter report_;
};

}  // namespace boingy
