#pragma once

#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "frontend/draw/fonts.h"
#include "frontend/sdl_handles.h"
#include "scene/text_label.h"

namespace boingy::frontend {

// A label's text rendered in white (its colour is applied when it is drawn), with what it was
// rendered from; with an outline, the letters rendered once more that much fatter, to be drawn
// under them in the outline's colour.
struct LabelTexture {
  TextureHandle texture;  // null for an empty text
  int width = 0;
  int height = 0;
  TextureHandle outline;  // null without an outline
  int outline_width = 0;
  int outline_height = 0;
  std::string text;
  std::optional<std::string> font;
  int pixels = 0;
  int outline_pixels = 0;
};

// How thick a label's outline is drawn: a little under a tenth of its size, at least a pixel.
inline int outline_thickness(int pixels) {
  return pixels < 12 ? 1 : (pixels + 5) / 11;
}

// One rendered text per drawn label, made again only when its text, font or size changes: labels
// change a few times a second at most, while frames come sixty times.
class LabelCache {
 public:
  LabelCache(SDL_Renderer* renderer, FontLibrary& fonts, std::size_t slots) : renderer_(renderer), fonts_(fonts), slots_(slots) {}

  // `outline`: the outline's thickness in pixels, 0 for none.
  const LabelTexture& get(std::size_t slot, const TextLabel& label, int pixels, int outline = 0);

 private:
  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  std::vector<LabelTexture> slots_;
};

}  // namespace boingy::frontend
