#pragma once

#include <memory>
#include <string>

namespace boingy::frontend {

// Finds the file of a font family: through fontconfig among the installed fonts on the desktop
// (font_matcher.cpp), among the fonts packed into the game's data on the web (web/font_matcher.cpp).
class FontMatcher {
 public:
  FontMatcher();
  ~FontMatcher();
  FontMatcher(const FontMatcher&) = delete;
  FontMatcher& operator=(const FontMatcher&) = delete;

  // The file of `family`, or of the closest family there is (empty when there is none at all);
  // `exact` says whether the file bears the family asked for.
  std::string match(const std::string& family, bool& exact) const;

 private:
  struct Fonts;
  std::unique_ptr<Fonts> fonts_;
};

}  // namespace boingy::frontend
