#pragma once

#include "engine/look.h"
#include "scene/types.h"

namespace boingy::frontend {

// A rectangle in logical pixels: x right, y down from the logical screen's top-left corner.
struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;

  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// Where the logical screen lands in a window: scaled by the same factor on both axes, as large as
// fits, centred, with bars on the two sides it does not fill (as SDL_RenderSetLogicalSize draws).
struct Letterbox {
  Rect picture;     // in window coordinates
  float scale = 1;  // window units per logical pixel

  Vec2 to_window(Vec2 logical) const { return {picture.x + logical.x * scale, picture.y + logical.y * scale}; }
  Vec2 to_logical(Vec2 window) const { return {(window.x - picture.x) / scale, (window.y - picture.y) / scale}; }
};

Letterbox fit_logical(int window_width, int window_height, int logical_width, int logical_height);

// A letterbox worked out in a renderer's output pixels, in window units instead: a window on a
// high-density display has several pixels to each of its units, and SDL rounds in pixels.
Letterbox in_window_units(const Letterbox& in_pixels, float pixels_per_unit);

// Maps world and screen-space coordinates (both y up) to logical pixels (y down) for one frame.
// World: the camera's position is the screen's centre, and the view's height in world units spans
// the logical height. Screen space: logical pixels from the screen's centre.
class Projection {
 public:
  Projection(const View& view, Vec2 camera)
      : camera_(camera),
        half_width_(static_cast<float>(view.logical_width) / 2),
        half_height_(static_cast<float>(view.logical_height) / 2),
        pixels_per_unit_(static_cast<float>(view.logical_height) / view.height) {}

  float pixels_per_unit() const { return pixels_per_unit_; }
  Vec2 world(Vec2 p) const {
    return {half_width_ + (p.x - camera_.x) * pixels_per_unit_, half_height_ - (p.y - camera_.y) * pixels_per_unit_};
  }
  Vec2 screen(Vec2 p) const { return {half_width_ + p.x, half_height_ - p.y}; }
  Rect logical_screen() const { return {0, 0, half_width_ * 2, half_height_ * 2}; }

 private:
  Vec2 camera_;
  float half_width_;
  float half_height_;
  float pixels_per_unit_;
};

}  // namespace boingy::frontend
