/*
 * Opens the configured page after two checks, each of which throws before the browser is reached.
 */
#include "progress/social_link.h"

#include <string>

#include "scene/web_address.h"
#include "scene/wiring_error.h"

namespace boingy {

void open_social_page(Services& services) {
  const std::string& address = services.settings().social_url;
  if (address.empty()) throw WiringError("no social-network page is set; nothing was opened");
  // A result that holds a value is the reason for refusal, quoted in the error.
  if (auto why = web_address_refusal(address)) {
    throw WiringError("the social-network page was refused (" + *why + "); nothing was opened");
  }
  services.browser().open(address);
}

}  // namespace boingy
