#include "frontend/draw/labels.h"

namespace boingy::frontend {

namespace {

// Wrapping at width 0 breaks lines only at the text's own newlines.
TextureHandle render(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, int& width, int& height) {
  SurfaceHandle surface(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0));
  if (!surface) return nullptr;
  TextureHandle texture(SDL_CreateTextureFromSurface(renderer, surface.get()));
  if (texture) {
    width = surface->w;
    height = surface->h;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  }
  return texture;
}

}  // namespace

const LabelTexture& LabelCache::get(std::size_t slot, const TextLabel& label, int pixels, int outline) {
  LabelTexture& entry = slots_[slot];
  if (entry.pixels == pixels && entry.outline_pixels == outline && entry.text == label.text && entry.font == label.font) {
    return entry;
  }
  entry.text = label.text;
  entry.font = label.font;
  entry.pixels = pixels;
  entry.outline_pixels = outline;
  entry.texture.reset();
  entry.outline.reset();
  entry.width = entry.height = entry.outline_width = entry.outline_height = 0;
  if (label.text.empty()) return entry;
  TTF_Font* font = fonts_.get(label.font, pixels);
  if (font == nullptr) return entry;
  TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
  entry.texture = render(renderer_, font, label.text, entry.width, entry.height);
  if (outline > 0 && entry.texture) {
    // The font is shared by every label of its size: its outline is set for this one rendering.
    TTF_SetFontOutline(font, outline);
    entry.outline = render(renderer_, font, label.text, entry.outline_width, entry.outline_height);
    TTF_SetFontOutline(font, 0);
  }
  return entry;
}

}  // namespace boingy::frontend
