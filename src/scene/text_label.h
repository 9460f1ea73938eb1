#pragma once

#include <optional>
#include <string>

namespace boingy {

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
