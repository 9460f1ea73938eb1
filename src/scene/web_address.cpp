/*
 * Checks that a text is a well-formed http or https address and gives the first reason against it,
 * or an empty optional when it passes. Length, scheme and "//" are tested first, then the
 * characters of the whole address, and last the authority, cut off before the first '/', '?' or
 * '#'. That order matters, because the authority checks leave percent-escapes to the character
 * pass. Path, query and fragment get no check beyond that pass, and no host is looked up.
 */
#include "scene/web_address.h"

#include <arpa/inet.h>

#include <cstdio>

namespace boingy {

namespace {

// Counted in bytes; an address of exactly this length still passes.
constexpr std::size_t max_address_length = 2048;
constexpr std::string_view kHex = "0123456789abcdefABCDEF";

// Plain ranges instead of std::isalpha keep the answer independent of the locale and defined for
// bytes that are negative as char.
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return kHex.find(c) != std::string_view::npos;
}
bool one_of(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

// Unreserved characters and sub-delimiters: what a user name, a path segment, a query or a
// fragment may hold besides ':', '@', '/', '?' and percent-escapes.
bool is_plain(char c) {
  return is_alpha(c) || is_digit(c) || one_of(c, "-._~!$&'()*+,;=");
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Turns a zero-based index into the position a reader counts: index 0 becomes "at character 1".
std::string at(std::size_t position) {
  return " at character " + std::to_string(position + 1);
}

// Four bytes hold '%', two digits and the terminator. The cast keeps a negative char from being
// widened to eight digits; a double quote gives %22.
std::string escape_of(char c) {
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%%%02X", static_cast<unsigned char>(c));
  return buffer;
}

// The first character that no web address holds as it is, or a broken percent-escape, with the
// reason; nothing when every character is one of RFC 3986's. '{' and '}' pass as well, as browsers
// take them in a path or query.
std::optional<std::string> character_refusal(std::string_view address) {
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char ch = address[i];
    // As a signed char, a byte above 0x7f would be negative and be reported as a control
    // character.
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') return "it contains a space" + at(i) + "; write it as %20";
    if (c < 0x20 || c == 0x7f) return "it contains a control character" + at(i);
    if (c > 0x7f) {
      return "it contains a character outside ASCII" + at(i) +
             "; write it percent-encoded (its UTF-8 bytes as %XX; a host name in its xn-- form)";
    }
    if (ch == '%') {
      // The length test comes first so that a '%' among the last two characters never reads past
      // the end. The two digits are visited again by the loop and pass as plain characters.
      if (i + 2 >= address.size() || !is_hex(address[i + 1]) || !is_hex(address[i + 2])) {
        return "the '%'" + at(i) + " is not followed by two hexadecimal digits; a '%' itself is written %25";
      }
      continue;
    }
    if (!is_plain(ch) && !one_of(ch, ":/?#[]@{}")) {
      return "it contains '" + std::string(1, ch) + "'" + at(i) + ", which a web address holds only percent-encoded (" +
             escape_of(ch) + ")";
    }
  }
  return std::nullopt;
}

// A host name: labels of letters, digits, hyphens and underscores, not starting or ending with a
// hyphen, separated by dots (a last dot allowed); an IPv4 address is one too.
bool is_host_name(std::string_view host) {
  // Only one dot is dropped: "a.." becomes "a.", whose empty last label is refused below.
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    const std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // 63 is the DNS limit for one label. The empty test must precede front() and back(), which
    // need a character.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '_') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::optional<std::string> authority_refusal(std::string_view authority) {
  // The last '@' ends the user name, so in "a@b@host" the part before it is "a@b" and the loop
  // refuses its '@'.
  if (const std::size_t sign = authority.rfind('@'); sign != std::string_view::npos) {
    for (char c : authority.substr(0, sign)) {
      if (!is_plain(c) && c != ':' && c != '%') return "its user name holds '" + std::string(1, c) + "'";
    }
    authority.remove_prefix(sign + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::string("its host opens '[' and never closes it");
    // inet_pton needs a terminated string, which a view does not provide, and takes the address
    // without its brackets.
    const std::string literal(host.substr(1, close - 1));
    in6_addr ignored{};
    if (::inet_pton(AF_INET6, literal.c_str(), &ignored) != 1) {
      return "its host [" + literal + "] is not an IPv6 address";
    }
    const std::string_view after = host.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::string("its host's ']' is followed by more than a port");
    if (!after.empty()) port = after.substr(1);
    host = host.substr(0, close + 1);
  } else {
    // The first colon splits host from port, so an IPv6 address without brackets fails: "fe80::1"
    // gives the port ":1", which is not a number.
    if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
    }
    if (host.empty()) return std::string("it names no host");
    if (!is_host_name(host)) {
      return "its host \"" + std::string(host) +
             "\" is not a host name (letters, digits, '-' and '_' between dots, no '-' at either end of a part)";
    }
  }
  for (char c : port) {
    if (!is_digit(c)) return "its port \"" + std::string(port) + "\" is not a number";
  }
  // The digit loop and the length test run before std::stoul, which therefore sees at most 99999
  // and cannot throw. An empty port, as in "host:", is accepted.
  if (port.size() > 5 || (!port.empty() && std::stoul(std::string(port)) > 65535)) {
    return "its port " + std::string(port) + " is above 65535";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> web_address_refusal(std::string_view address) {
  if (address.empty()) return "it is empty";
  if (address.size() > max_address_length) {
    return "it is longer than " + std::to_string(max_address_length) + " characters";
  }
  const std::size_t colon = address.find(':');
  std::size_t scheme_end = 0;
  while (scheme_end < address.size() &&
         (is_alpha(address[scheme_end]) || is_digit(address[scheme_end]) || one_of(address[scheme_end], "+-."))) {
    ++scheme_end;
  }
  if (colon == std::string_view::npos || colon != scheme_end || colon == 0 || !is_alpha(address[0])) {
    return std::string("it does not start with http:// or https://");
  }
  const std::string scheme = lower(address.substr(0, colon));
  if (scheme != "http" && scheme != "https") {
    return "its scheme is \"" + scheme + "\"; only http and https addresses are opened";
  }
  if (address.substr(colon + 1, 2) != "//") return "\"" + scheme + ":\" is not followed by \"//\" and a host";
  if (auto why = character_refusal(address)) return why;
  const std::string_view rest = address.substr(colon + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto why = authority_refusal(authority)) return why;
  return std::nullopt;
}

}  // namespace boingy
