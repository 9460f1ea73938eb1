#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace boingy {

// Why `address` may not be handed to the system browser, or nothing when it may. It is taken when
// it is "http://" or "https://" (any case), an optional "user@", a host (a host name, an IPv4
// address or a bracketed IPv6 one), an optional ":port", then any path, query and fragment made of
// RFC 3986's characters (and '{', '}') with well-formed percent-escapes, at most 2048 characters in
// all. Spaces, control characters and non-ASCII are refused, each with what to write instead.
// The opener hands the address to its program as one argument with no shell, so '$', '(' or '''
// are as harmless as any letter.
std::optional<std::string> web_address_refusal(std::string_view address);

inline bool is_web_address(std::string_view address) {
  return !web_address_refusal(address).has_value();
}

}  // namespace boingy
