#include "frontend/draw/fonts.h"

#include <algorithm>
#include <iostream>

namespace boingy::frontend {

namespace {

// Past these a font is not opened at the size asked: glyphs that large only cost memory.
constexpr int kMinPixels = 4;
constexpr int kMaxPixels = 400;

}  // namespace

const std::string& FontLibrary::file_for(const std::string& family) {
  if (auto it = files_.find(family); it != files_.end()) return it->second;
  bool exact = false;
  std::string file = matcher_.match(family, exact);
  if (!exact && family != kDefaultFontFamily) {
    std::cerr << "boingy: no installed font matches \"" << family << "\"; its text is drawn with " << kDefaultFontFamily << '\n';
    file = file_for(kDefaultFontFamily);
  } else if (!exact) {
    std::cerr << "boingy: the default font " << kDefaultFontFamily << " is not installed; "
              << (file.empty() ? "labels are not drawn" : "labels use the closest match, " + file) << '\n';
  }
  return files_.emplace(family, std::move(file)).first->second;
}

TTF_Font* FontLibrary::get(const std::optional<std::string>& family, int pixels) {
  const std::string& name = family && !family->empty() ? *family : std::string(kDefaultFontFamily);
  const std::string& file = file_for(name);
  if (file.empty()) return nullptr;
  pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
  auto it = fonts_.find(file);
  if (it == fonts_.end()) {
    FontHandle font(TTF_OpenFont(file.c_str(), pixels));
    if (!font && !said_no_font_) {
      said_no_font_ = true;
      std::cerr << "boingy: " << file << ": cannot be opened as a font (" << TTF_GetError() << ")\n";
    }
    it = fonts_.emplace(file, Opened{std::move(font), pixels}).first;
  }
  Opened& opened = it->second;
  if (opened.font && opened.pixels != pixels) {
    if (TTF_SetFontSize(opened.font.get(), pixels) != 0) return nullptr;
    opened.pixels = pixels;
  }
  return opened.font.get();
}

}  // namespace boingy::frontend
