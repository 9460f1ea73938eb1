/*
 * Turns the scene's draw list into SDL calls in three layers: background, items in list order,
 * then the focus ring. The prepare calls only update the sprites for a screen; draw then reads
 * what is ready, falling back to a disc or a box, so a frame prepares before it draws. An item's
 * index in the list is also its slot in the sprite and label caches, so the indices must agree.
 * Positions are logical pixels that the renderer's scale enlarges, while label textures are sized
 * in output pixels and divided back.
 */
#include "frontend/draw/painter.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace boingy::frontend {

// Each cast keeps the low byte after the shift, so 0xFFCE30FF gives 255, 206, 48, 255.
SDL_Color rgba(std::uint32_t c) {
  return {static_cast<Uint8>(c >> 24), static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c)};
}

namespace {

// A circle drawn larger than this many output pixels stretches the disc, soft edge included.
constexpr int kDiscSize = 256;

SDL_FRect to_sdl(const Rect& r) {
  return {r.x, r.y, r.w, r.h};
}

// The modulation stays on the texture until it is set again, and circles share one disc, so a
// caller tints right before each copy.
void tint(SDL_Texture* texture, std::uint32_t color) {
  const SDL_Color c = rgba(color);
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
}

}  // namespace

SDL_FRect centred(float cx, float cy, int width, int height, float scale) {
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  // Rounding is done in output pixels, then undone: centre 10.3, width 5 and scale 2 give 20.6 -
  // 2.5 = 18.1, rounded to 18, so x is 9 and the texture covers output pixels 18 to 23 unblurred.
  return {std::round(cx * scale - w / 2) / scale, std::round(cy * scale - h / 2) / scale, w / scale, h / scale};
}

TextureHandle make_disc(SDL_Renderer* renderer) {
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, kDiscSize, kDiscSize, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return nullptr;
  SDL_LockSurface(surface.get());
  const float radius = kDiscSize / 2.0f;
  for (int y = 0; y < kDiscSize; ++y) {
    // The pitch counts bytes and may include padding, so rows are stepped in bytes before the
    // cast.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < kDiscSize; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - radius, static_cast<float>(y) + 0.5f - radius);
      // Measured from the pixel's centre: 127.5 or nearer is opaque, 128.5 or farther is clear,
      // and exactly 128 gives 0.5, an alpha of 128.
      const float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
      row[x] = (static_cast<Uint32>(coverage * 255 + 0.5f) << 24) | 0x00ffffffu;
    }
  }
  SDL_UnlockSurface(surface.get());
  TextureHandle texture(SDL_CreateTextureFromSurface(renderer, surface.get()));
  if (texture) SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  return texture;
}

// Members are initialised in the order the class declares them: the list and the disk cache must
// stay ahead of the sprites, which are given both, and the list ahead of the labels, which take
// its size.
Painter::Painter(SDL_Renderer* renderer, const Scene& scene, FontLibrary& fonts, const Screen& screen)
    : renderer_(renderer),
      screen_(screen),
      list_(scene),
      disk_(RasterCache::default_folder()),
      sprites_(renderer, list_, &disk_),
      labels_(renderer, fonts, list_.items().size()) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Painter::draw(const Scene& scene, const Screen& on, const Object* focused, bool selected, const Object* ringed) {
  // Stored before anything is drawn, since draw_label takes its scale from the member.
  screen_ = on;
  SDL_RenderSetScale(renderer_, on.scale, on.scale);
  const View& view = scene.view();
  const Projection projection = list_.projection(view, on);
  const Rect screen = projection.logical_screen();
  const SDL_Color bg = rgba(view.background);
  // Clearing paints the whole output and writes the colour without blending it: a translucent
  // background is filled over black.
  if (bg.a != 255) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, bg.a);
    const SDL_FRect whole = to_sdl(screen);
    SDL_RenderFillRectF(renderer_, &whole);
  } else {
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderClear(renderer_);
  }

  const std::vector<Drawable>& items = list_.items();
  bool veiled = false;
  std::optional<Rect> ring;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Drawable& d = items[i];
    // The veil goes in before the first screen item, even one not drawn now, so it covers the
    // items listed earlier and leaves the interface clear.
    if (d.screen && !veiled) veiled = draw_veil(view, screen);
    if (!drawn_now(d)) continue;
    const Rect r = drawn_rect(d, projection);
    if (r.overlaps(screen)) draw_body(i, d, r);
    // Not tied to the body's overlap test: a label can be wider than its object, so draw_label
    // tests the text's own bounds.
    if (d.object->text_label() != nullptr) draw_label(i, d, r, projection, d.object == focused, selected);
    // Only remembered here, so that no later item covers the ring.
    if (d.object == ringed) ring = r;
  }
  if (!veiled) draw_veil(view, screen);
  if (ring) draw_ring(*ring);
}

// The focus ring: a gold band round the button, edged dark inside and out so that it shows on
// the sky and on the panels alike.
void Painter::draw_ring(const Rect& r) {
  constexpr float kGap = 4;
  constexpr float kBand = 5;
  constexpr float kEdge = 2;
  // `out` is how far the frame's outer edge lies from the button, and `width` is its thickness
  // inwards from there.
  const auto frame = [&](float out, float width, SDL_Color c) {
    const Rect o{r.x - out, r.y - out, r.w + 2 * out, r.h + 2 * out};
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    // The side bars stop short of the top and bottom ones: overlapping corners would blend a
    // translucent colour twice.
    const SDL_FRect bars[] = {{o.x, o.y, o.w, width},
                              {o.x, o.y + o.h - width, o.w, width},
                              {o.x, o.y + width, width, o.h - 2 * width},
                              {o.x + o.w - width, o.y + width, width, o.h - 2 * width}};
    SDL_RenderFillRectsF(renderer_, bars, 4);
  };
  // From the outside in, the bands cover distances 11 to 9, 9 to 4 and 4 to 2, leaving 2 logical
  // pixels clear round the button.
  frame(kGap + kBand + kEdge, kEdge, {40, 30, 10, 220});
  frame(kGap + kBand, kBand, {255, 206, 48, 255});
  frame(kGap, kEdge, {40, 30, 10, 220});
}

bool Painter::draw_veil(const View& view, const Rect& screen) {
  const float alpha = list_.veil(view);
  // True here means dealt with, not drawn: it keeps draw from asking again for this frame.
  if (alpha <= 0) return true;
  SDL_Color c = rgba(*view.veil);
  // The veil's own alpha is scaled, so 128 at half strength becomes 64.
  c.a = static_cast<Uint8>(std::lround(c.a * alpha));
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const SDL_FRect whole = to_sdl(screen);
  SDL_RenderFillRectF(renderer_, &whole);
  return true;
}

void Painter::prepare(const Scene& scene, const Screen& on, double seconds) {
  // Projects onto the screen passed in, as screen_ still holds the last frame's until draw runs.
  sprites_.update(list_, list_.projection(scene.view(), on), on.scale, seconds);
}

void Painter::prepare_shown(const Scene& scene, const Screen& on, double seconds) {
  sprites_.update_shown(list_, list_.projection(scene.view(), on), on.scale, seconds);
}

SDL_Texture* Painter::disc() {
  // The flag, not the pointer, is tested, so a failed attempt is not repeated for every circle.
  if (!disc_made_) disc_ = make_disc(renderer_);
  disc_made_ = true;
  return disc_.get();
}

void Painter::draw_body(std::size_t slot, const Drawable& d, const Rect& r) {
  const Look& look = *d.look;
  const SDL_FRect dst = to_sdl(r);
  SDL_Texture* sprite = sprites_.texture(slot, SDL_FLIP_NONE);
  if (sprite != nullptr) {
    const int flip = flip_of(d.object->world_scale());
    // A mirrored texture is copied plainly; without one, SDL flips the upright sprite as it
    // copies.
    SDL_Texture* mirrored = flip == 0 ? sprite : sprites_.texture(slot, flip);
    if (mirrored != nullptr) {
      tint(mirrored, look.color);
      SDL_RenderCopyF(renderer_, mirrored, nullptr, &dst);
    } else {
      tint(sprite, look.color);
      SDL_RenderCopyExF(renderer_, sprite, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    return;
  }
  // A sprite that could not be loaded leaves its object a box in the look's colour.
  const bool lost_sprite = !look.sprite.empty();
  SDL_Texture* disc = look.shape == Look::Shape::Circle && !lost_sprite ? this->disc() : nullptr;
  if (disc != nullptr) {
    tint(disc, look.color);
    SDL_RenderCopyF(renderer_, disc, nullptr, &dst);
  } else if (look.shape != Look::Shape::None || lost_sprite) {
    const SDL_Color c = rgba(look.color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &dst);
  }
}

void Painter::draw_label(std::size_t slot, const Drawable& d, const Rect& r, const Projection& p, bool focused, bool selected) {
  // Text is rendered at the output's own pixel size, not scaled to it: scaled down, thin strokes
  // such as the dot of an i were lost.
  const float scale = screen_.scale > 0 ? screen_.scale : 1.0f;
  const int pixels = static_cast<int>(std::lround(label_pixels(d, p) * scale));
  if (pixels < 1) return;
  const bool outlined = (d.look->text_outline & 0xffu) != 0;
  const LabelTexture& text = labels_.get(slot, *d.object->text_label(), pixels, outlined ? outline_thickness(pixels) : 0);
  // Taken back from the rounded size, so margins and caret fit the text as rendered: 13 at scale
  // 1.3 becomes 17 pixels, about 13.08.
  const float font = static_cast<float>(pixels) / scale;
  const float caret_w = std::max(2.0f, font / 12);
  float cx = r.x + r.w / 2;
  const float cy = r.y + r.h / 2;
  // An input field's text stays inside its box, a margin of a third of its font from the edges: a
  // text longer than that shows its end, where the caret is, and is cut at the left.
  const bool field = d.object->is_input_field();
  const Rect inside{r.x + font / 3, r.y, std::max(0.0f, r.w - 2 * font / 3), r.h};
  const float text_w = static_cast<float>(text.width) / scale;
  // The caret's width and its gap of 1 are reserved. With the inside from 10 to 110, text 150 wide
  // and a caret of 2, cx is 32: the text ends at 107 and the caret spans 108 to 110.
  if (field && text_w + caret_w + 1 > inside.w) cx = inside.x + inside.w - caret_w - 1 - text_w / 2;
  if (field) {
    const SDL_Rect clip{static_cast<int>(std::floor(inside.x)), static_cast<int>(std::floor(inside.y)),
                        static_cast<int>(std::ceil(inside.w)), static_cast<int>(std::ceil(inside.h))};
    // The clip stays on the renderer until the last line resets it; a return in between would cut
    // off whatever is drawn next.
    SDL_RenderSetClipRect(renderer_, &clip);
  }
  const SDL_Color c = rgba(d.look->text_color);
  // Empty text has no height to measure, yet the caret still needs one.
  const float height = text.height > 0 ? static_cast<float>(text.height) / scale : font * 1.2f;
  if (focused && selected && text.width > 0) {
    // The whole text selected: marked as a text field marks a selection.
    const SDL_FRect mark{cx - text_w / 2, cy - height / 2, text_w, height};
    SDL_SetRenderDrawColor(renderer_, 0x4A, 0x8B, 0xF0, 0x80);
    SDL_RenderFillRectF(renderer_, &mark);
  }
  if (text.texture) {
    const SDL_FRect dst = centred(cx, cy, text.width, text.height, scale);
    const Rect bounds{dst.x, dst.y, dst.w, dst.h};
    if (bounds.overlaps(p.logical_screen())) {
      if (text.outline) {
        // The outline has its own size, so it is centred on the same point separately, and drawn
        // first to lie under the text.
        const SDL_FRect under = centred(cx, cy, text.outline_width, text.outline_height, scale);
        tint(text.outline.get(), d.look->text_outline);
        SDL_RenderCopyF(renderer_, text.outline.get(), nullptr, &under);
      }
      tint(text.texture.get(), d.look->text_color);
      SDL_RenderCopyF(renderer_, text.texture.get(), nullptr, &dst);
    }
  }
  if (focused) {
    const SDL_FRect caret{cx + text_w / 2 + 1, cy - height / 2, caret_w, height};
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &caret);
  }
  if (field) SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace boingy::frontend
