#include "scene/web_address.h"

namespace boingy {

namespace {

constexpr std::size_t max_address_length = 2048;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Legal in some addresses, but never in the address of a social-network page; refusing them keeps
// the address harmless even to an opener that hands it on to a shell.
bool is_shell_metacharacter(char c) {
  return std::string_view(";|&$`\\\"'<>()").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> web_address_refusal(std::string_view address) {
  if (address.empty()) return "it is empty";
  if (address.size() > max_address_length) {
    return "it is longer than " + std::to_string(max_address_length) + " characters";
  }
  std::size_t host_start = 0;
  if (starts_with_ignoring_case(address, "http://")) {
    host_start = 7;
  } else if (starts_with_ignoring_case(address, "https://")) {
    host_start = 8;
  } else {
    return "only http and https addresses are opened";
  }
  for (char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') return std::string("it contains a space");
    if (c < 0x20 || c == 0x7f) return std::string("it contains a control character");
    if (c > 0x7e) return std::string("it contains a character outside printable ASCII");
    if (is_shell_metacharacter(ch)) return "it contains '" + std::string(1, ch) + "'";
  }
  const std::string_view rest = address.substr(host_start);
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty()) return "it names no host";
  if (host.front() == '-') return "its host starts with '-'";
  return std::nullopt;
}

}  // namespace boingy
