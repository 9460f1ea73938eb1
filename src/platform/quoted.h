#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace boingy {

// Text from a file or a setting, quoted for a one-line message: quotes and backslashes escaped,
// control characters (and, with `ascii_only`, every byte beyond ASCII) as \xNN, cut after `max`
// bytes with "..." after the closing quote.
std::string in_quotes(std::string_view text, std::size_t max = std::string_view::npos, bool ascii_only = false);

}  // namespace boingy
