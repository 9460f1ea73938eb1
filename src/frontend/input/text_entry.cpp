/*
 * Edits UTF-8 text by whole sequences: append_typed() checks each typed sequence before adding it,
 * while erase_last_character() counts on the text being valid already. A character here is one
 * code point, so a combining accent counts, and is erased, on its own.
 */
#include "frontend/input/text_entry.h"

namespace boingy::frontend {

namespace {

bool continuation(unsigned char c) {
  return (c & 0xc0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of `s` (shortest form, no surrogates, at
// most U+10FFFF), or 0 when it is not one.
std::size_t sequence_length(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  std::size_t n = 0;
  char32_t code = 0;
  if (c < 0x80) return 1;
  if ((c & 0xe0) == 0xc0) n = 2, code = c & 0x1f;
  else if ((c & 0xf0) == 0xe0) n = 3, code = c & 0x0f;
  else if ((c & 0xf8) == 0xf0) n = 4, code = c & 0x07;
  else return 0;
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (!continuation(b)) return 0;
    code = (code << 6) | (b & 0x3f);
  }
  // The smallest code point that needs n bytes, indexed by n. C0 80 decodes to 0, below 0x80, and
  // is refused.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return n;
}

std::size_t count_characters(std::string_view s) {
  std::size_t count = 0;
  for (char c : s) {
    if (!continuation(static_cast<unsigned char>(c))) ++count;
  }
  return count;
}

}  // namespace

void append_typed(std::string& text, std::string_view typed, std::size_t max_characters) {
  std::size_t characters = count_characters(text);
  while (!typed.empty() && characters < max_characters) {
    const std::size_t n = sequence_length(typed);
    if (n == 0) {
      // Skips a single byte, so that a good character after a broken lead byte survives: E2 41
      // loses E2 and keeps A.
      typed.remove_prefix(1);
      continue;
    }
    const auto first = static_cast<unsigned char>(typed[0]);
    const bool control =
        first < 0x20 || first == 0x7f || (n == 2 && first == 0xc2 && static_cast<unsigned char>(typed[1]) < 0xa0);
    if (!control) {
      text.append(typed.substr(0, n));
      ++characters;
    }
    typed.remove_prefix(n);
  }
}

void erase_last_character(std::string& text) {
  // For 61 C3 A9 the loop stops at 2, just past the lead byte C3, and the resize to 1 leaves 61.
  std::size_t end = text.size();
  while (end > 0 && continuation(static_cast<unsigned char>(text[end - 1]))) --end;
  text.resize(end > 0 ? end - 1 : 0);
}

}  // namespace boingy::frontend
