/*
 * Asks fontconfig for the installed file closest to a family name and reports whether that file
 * really bears the name. The configuration is loaded once at construction and reused by each
 * match; if loading failed, match returns an empty path.
 */
#include "frontend/draw/font_matcher.h"

#include <strings.h>

#include <fontconfig/fontconfig.h>

namespace boingy::frontend {

struct FontMatcher::Fonts {
  FcConfig* config = nullptr;
};

FontMatcher::FontMatcher() : fonts_(std::make_unique<Fonts>()) {
  fonts_->config = FcInitLoadConfigAndFonts();
}

FontMatcher::~FontMatcher() {
  if (fonts_->config != nullptr) FcConfigDestroy(fonts_->config);
}

// fontconfig always answers with its best match, which for an unknown name is some other family.
std::string FontMatcher::match(const std::string& family, bool& exact) const {
  exact = false;
  FcConfig* config = fonts_->config;
  if (config == nullptr) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Both substitutions have to come before FcFontMatch, which expects a pattern already completed
  // by the configuration's rules and the defaults.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (found == nullptr) return {};
  std::string file;
  FcChar8* value = nullptr;
  // `value` points into `found`, so the path is copied before `found` is destroyed.
  if (FcPatternGetString(found, FC_FILE, 0, &value) == FcResultMatch) file = reinterpret_cast<const char*>(value);
  // A font can list several family names; one equal to the request, ignoring case, is enough.
  for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(value), family.c_str()) == 0) exact = true;
  }
  FcPatternDestroy(found);
  return file;
}

}  // namespace boingy::frontend
