#include "frontend/draw/font_matcher.h"

#include <strings.h>

#include <system_error>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace boingy::frontend {

// fontconfig's configuration and its list of the installed fonts, some milliseconds to read: read
// on a thread of its own from the start, while the window opens, and waited for at the first match.
struct FontMatcher::Fonts {
  std::thread loading;
  FcConfig* loaded = nullptr;  // once `loading` is joined

  FcConfig* config() {
    if (loading.joinable()) loading.join();
    return loaded;
  }
};

FontMatcher::FontMatcher() : fonts_(std::make_unique<Fonts>()) {
  Fonts* fonts = fonts_.get();
  try {
    fonts->loading = std::thread([fonts] { fonts->loaded = FcInitLoadConfigAndFonts(); });
  } catch (const std::system_error&) {
    fonts->loaded = FcInitLoadConfigAndFonts();  // no thread to be had: here and now
  }
}

FontMatcher::~FontMatcher() {
  if (FcConfig* config = fonts_->config()) FcConfigDestroy(config);
}

// fontconfig always answers with its best match, which for an unknown name is some other family.
std::string FontMatcher::match(const std::string& family, bool& exact) const {
  exact = false;
  FcConfig* config = fonts_->config();
  if (config == nullptr) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (found == nullptr) return {};
  std::string file;
  FcChar8* value = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &value) == FcResultMatch) file = reinterpret_cast<const char*>(value);
  for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(value), family.c_str()) == 0) exact = true;
  }
  FcPatternDestroy(found);
  return file;
}

}  // namespace boingy::frontend
