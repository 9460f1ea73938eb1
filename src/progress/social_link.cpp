#include <string>
#include <string_view>

#include "progress/currency_system.h"
#include "scene/wiring_error.h"

namespace boingy {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Only an http or https address with something after the scheme, and no spaces or control
// characters, goes to the browser: the setting is text from a file, and the opener is another
// program.
bool is_http_address(std::string_view address) {
  std::size_t scheme = 0;
  if (starts_with_ignoring_case(address, "http://")) {
    scheme = 7;
  } else if (starts_with_ignoring_case(address, "https://")) {
    scheme = 8;
  } else {
    return false;
  }
  if (address.size() == scheme) return false;
  for (char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

void CurrencySystem::URL() {
  const std::string& address = services().settings().social_url;
  if (address.empty()) throw WiringError("no social-network page is set; nothing was opened");
  if (!is_http_address(address)) {
    throw WiringError("the social-network page is not an http or https address; nothing was opened");
  }
  services().browser().open(address);
}

}  // namespace boingy
