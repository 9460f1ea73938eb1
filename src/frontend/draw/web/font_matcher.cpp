// The fonts of the web build: there is no fontconfig in a browser, so the fonts the game draws
// with are packed into its data file, and this table names them.
#include "frontend/draw/font_matcher.h"

#include <strings.h>

namespace boingy::frontend {

namespace {

struct PackedFont {
  const char* family;
  const char* file;  // where the web build's CMakeLists.txt packs it
};

constexpr PackedFont kPackedFonts[] = {
    {"DejaVu Sans", "/fonts/DejaVuSans.ttf"},
};

}  // namespace

struct FontMatcher::Fonts {};

FontMatcher::FontMatcher() = default;
FontMatcher::~FontMatcher() = default;

// As fontconfig does, an unknown family gets the closest font there is: the first packed one.
std::string FontMatcher::match(const std::string& family, bool& exact) const {
  for (const PackedFont& font : kPackedFonts) {
    if (strcasecmp(font.family, family.c_str()) == 0) {
      exact = true;
      return font.file;
    }
  }
  exact = false;
  return kPackedFonts[0].file;
}

}  // namespace boingy::frontend
