/*
 * Makes text fit for a one-line message by escaping it byte by byte.
 */
#include "platform/quoted.h"

namespace boingy {

std::string in_quotes(std::string_view text, std::size_t max, bool ascii_only) {
  static constexpr char hex[] = "0123456789abcdef";
  // The cut counts input bytes before escaping, so the result can exceed max and a UTF-8 character
  // can be split.
  const std::string_view shown = text.substr(0, max);
  std::string out = "\"";
  for (char ch : shown) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7f || (ascii_only && c > 0x7f)) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xf];
    } else {
      out += ch;
    }
  }
  out += '"';
  if (shown.size() < text.size()) out += "...";
  return out;
}

}  // namespace boingy
