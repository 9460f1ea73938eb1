#include "frontend/draw/fonts.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>

namespace boingy::frontend {

namespace {

// Past these a font is not opened at the size asked: glyphs that large only cost memory.
constexpr int kMinPixels = 4;
constexpr int kMaxPixels = 400;

#if defined(__EMSCRIPTEN__)
// Fonts above this are read from their file as they are used.
constexpr long kMostBytesInMemory = 16L << 20;

// The whole of a font file, or nothing when it cannot be read (the font is then opened from the
// file, which says why it cannot be).
std::vector<char> read_whole(const std::string& file) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!in || std::fseek(in.get(), 0, SEEK_END) != 0) return {};
  const long size = std::ftell(in.get());
  if (size <= 0 || size > kMostBytesInMemory || std::fseek(in.get(), 0, SEEK_SET) != 0) return {};
  std::vector<char> bytes(static_cast<std::size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size()) return {};
  return bytes;
}
#endif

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
    Opened opened;
#if defined(__EMSCRIPTEN__)
    // A glyph's first drawing reads its outline and metrics in many small pieces: from the file,
    // each is a call into the browser's file system; from memory, a copy. The web's font is small.
    opened.bytes = read_whole(file);
    if (!opened.bytes.empty()) {
      opened.font.reset(
          TTF_OpenFontRW(SDL_RWFromConstMem(opened.bytes.data(), static_cast<int>(opened.bytes.size())), 1, pixels));
      if (!opened.font) opened.bytes.clear();
    }
#endif
    if (!opened.font) opened.font.reset(TTF_OpenFont(file.c_str(), pixels));
    FontHandle& font = opened.font;
    if (!font && !said_no_font_) {
      said_no_font_ = true;
      std::cerr << "boingy: " << file << ": cannot be opened as a font (" << TTF_GetError() << ")\n";
    }
    opened.pixels = pixels;
    it = fonts_.emplace(file, std::move(opened)).first;
  }
  Opened& opened = it->second;
  if (opened.font && opened.pixels != pixels) {
    if (TTF_SetFontSize(opened.font.get(), pixels) != 0) return nullptr;
    opened.pixels = pixels;
  }
  return opened.font.get();
}

}  // namespace boingy::frontend
