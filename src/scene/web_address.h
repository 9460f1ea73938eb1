#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace boingy {

// Why `address` may not be handed to the system browser, or nothing when it may: only "http://"
// or "https://" (any case) with a host, printable ASCII without spaces or shell metacharacters,
// at most 2048 characters. The address comes from a hand-edited file and goes to another program.
std::optional<std::string> web_address_refusal(std::string_view address);

inline bool is_web_address(std::string_view address) { return !web_address_refusal(address).has_value(); }

}  // namespace boingy
