#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL_ttf.h>

#include "frontend/draw/font_matcher.h"
#include "frontend/sdl_handles.h"

namespace boingy::frontend {

inline constexpr const char* kDefaultFontFamily = "DejaVu Sans";

// Fonts by family name, found by the platform's FontMatcher, each file opened once and set to the
// pixel size asked for at each use: one face and its tables for every size of a file. A name that
// no installed font matches is not an error: its text is drawn with the default family, and stderr
// says so once for that name.
class FontLibrary {
 public:
  FontLibrary() = default;
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The font for `family` (unset or empty: the default) at `pixels` em size, until the next call
  // (which may set the same font to another size); null only when no font at all can be opened.
  TTF_Font* get(const std::optional<std::string>& family, int pixels);

 private:
  // The font file for a family, resolved once; empty when there is none.
  const std::string& file_for(const std::string& family);

  FontMatcher matcher_;
  std::map<std::string, std::string, std::less<>> files_;
  struct Opened {
    std::vector<char> bytes;  // the file the font reads, where it is read from memory
    FontHandle font;          // null when the file cannot be opened as a font
    int pixels = 0;           // the size it is set to
  };
  std::map<std::string, Opened, std::less<>> fonts_;  // by file
  bool said_no_font_ = false;
};

}  // namespace boingy::frontend
