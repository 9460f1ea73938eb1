#pragma once

#include <cstdint>

#include <SDL.h>

#include "engine/scene.h"
#include "frontend/draw/fonts.h"
#include "frontend/draw/labels.h"
#include "frontend/layout/layout.h"
#include "frontend/sdl_handles.h"
#include "frontend/sprites/sprites.h"

namespace boingy::frontend {

// A colour of a look, 0xRRGGBBAA, for SDL.
SDL_Color rgba(std::uint32_t color);

// A texture's rectangle of `width` x `height` output pixels centred on (cx, cy), in logical pixels
// of which `scale` output pixels make one, on whole output pixels: how a label and its outline are
// placed.
SDL_FRect centred(float cx, float cy, int width, int height, float scale = 1);

// SDL draws no circles: the painter draws a circle as this disc, white with a soft one-pixel
// edge, scaled and tinted.
TextureHandle make_disc(SDL_Renderer* renderer);

// Draws a scene's frames onto a renderer: the background, then every shown object that has a look,
// in the draw list's order, each with its label, on the logical screen that covers the renderer's
// output (the renderer's scale set to the screen's). The window and the screenshot both draw
// through it, so what a test sees is what the player sees.
class Painter {
 public:
  // Makes no sprite yet (see prepare). `screen`: the screen it draws on until a frame says
  // otherwise.
  Painter(SDL_Renderer* renderer, const Scene& scene, FontLibrary& fonts, const Screen& screen);

  // Readies the sprites for drawing the scene on `screen`: asks for those not made, and makes
  // textures of those that have come, for up to `seconds` (see SpriteCache::update). Never waits.
  void prepare(const Scene& scene, const Screen& screen, double seconds);
  // The same, first waiting up to `seconds` for every sprite the screen shows: the first frame, a
  // screenshot.
  void prepare_shown(const Scene& scene, const Screen& screen, double seconds);
  // `screen`: the logical screen of this frame; `focused`: the input field being typed into, drawn
  // with a caret after its text, and its text marked when `selected` (all of it). An input field's
  // text keeps inside its box: longer than the box, it shows its end, by the caret. `ringed`: the
  // button the keys' focus ring is on, drawn ringed over everything; null: none. Draws the sprites
  // as they are: it makes none.
  void draw(const Scene& scene, const Screen& screen, const Object* focused, bool selected = false,
            const Object* ringed = nullptr);
  // The sprite work done so far (see SpriteCache::work_done).
  std::uint64_t sprite_work_done() const { return sprites_.work_done(); }
  // Whether every sprite is made at the size drawn (see SpriteCache::settled).
  bool sprites_settled() const { return sprites_.settled(); }
  // Whether every sprite the last frame's screen shows is made (see SpriteCache::shown_settled).
  bool shown_sprites_settled(const Scene& scene) const { return sprites_.shown_settled(list_, projection(scene)); }

  const DrawList& draw_list() const { return list_; }
  // The screen the last frame was drawn on (before the first, the one given at the start): where
  // the player saw everything, and so where the pointer finds it.
  const Screen& screen() const { return screen_; }
  Projection projection(const Scene& scene) const { return list_.projection(scene.view(), screen_); }

 private:
  void draw_body(std::size_t slot, const Drawable& d, const Rect& r);
  // The disc, made when the first circle is drawn; null when it cannot be (circles are boxes then).
  SDL_Texture* disc();
  // Covers the world with the view's veil as far as the camera is away from its target; true.
  bool draw_veil(const View& view, const Rect& screen);
  void draw_ring(const Rect& r);
  void draw_label(std::size_t slot, const Drawable& d, const Rect& r, const Projection& p, bool focused, bool selected);

  SDL_Renderer* renderer_;
  Screen screen_;
  DrawList list_;
  RasterCache disk_;
  SpriteCache sprites_;
  LabelCache labels_;
  TextureHandle disc_;  // a white disc that circles are drawn with, tinted; see disc()
  bool disc_made_ = false;
};

}  // namespace boingy::frontend
