/*
 * Keeps one rendered texture per slot and makes it anew only when the text, font or pixel size
 * asked for differs from what the slot holds.
 */
#include "frontend/labels.h"

namespace boingy::frontend {

const LabelTexture& LabelCache::get(std::size_t slot, const TextLabel& label, int pixels) {
  LabelTexture& entry = slots_[slot];
  if (entry.pixels == pixels && entry.text == label.text && entry.font == label.font) return entry;
  // The key is stored before any step that can fail, so a label whose font or texture could not be
  // made stays an empty entry and is not tried again until its key changes.
  entry.text = label.text;
  entry.font = label.font;
  entry.pixels = pixels;
  entry.texture.reset();
  entry.width = entry.height = 0;
  if (label.text.empty()) return entry;
  TTF_Font* font = fonts_.get(label.font, pixels);
  if (font == nullptr) return entry;
  TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
  // Wrapping at width 0 breaks lines only at the text's own newlines.
  SurfaceHandle surface(TTF_RenderUTF8_Blended_Wrapped(font, label.text.c_str(), SDL_Color{255, 255, 255, 255}, 0));
  if (!surface) return entry;
  entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  if (entry.texture) {
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
  }
  return entry;
}

}  // namespace boingy::frontend
