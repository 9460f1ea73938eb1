#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace boingy {

// An input field takes at most this many characters (code points), and none of the control
// characters: enough for any code or name the game asks for. Text meant to be typed into one (a
// promo code) is held to the same bounds, or nobody could enter it.
inline constexpr std::size_t kMaxInputCharacters = 64;

// A text label carried by a scene object. The font is a name only; the front end resolves it.
struct TextLabel {
  std::string text;
  std::optional<std::string> font;
};

// The value of a font field: the name of a font, empty when the scene left the field unset.
struct Font {
  std::string name;
};

}  // namespace boingy
