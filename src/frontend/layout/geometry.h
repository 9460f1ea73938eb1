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

// How far in from each edge the system covers the screen (a notch, rounded corners, a bar).
struct Insets {
  float top = 0;
  float right = 0;
  float bottom = 0;
  float left = 0;
};

// The logical screen as it fills an output: the view's logical size (the size a scene is laid out
// for) made longer along one axis to take the output's shape, then scaled by one factor to cover
// the output exactly. Nothing is ever letterboxed: a wider output shows more of the world to the
// sides, a taller one more above and below, and the laid-out rectangle, centred, is always whole
// on the screen. At the laid-out shape the screen is the laid-out rectangle itself.
struct Screen {
  Vec2 size{1280, 720};    // the logical screen, in logical pixels: at least `design` on each axis
  Vec2 design{1280, 720};  // the view's logical size
  float scale = 1;         // output pixels per logical pixel
  float window_scale = 1;  // window units per logical pixel: less than `scale` on a high-density display
  Insets safe;             // in logical pixels

  Vec2 to_window(Vec2 logical) const { return {logical.x * window_scale, logical.y * window_scale}; }
  Vec2 to_logical(Vec2 window) const { return {window.x / window_scale, window.y / window_scale}; }
};

// `output_w` x `output_h`: the output in pixels, `pixels_per_unit` of them to a window unit; `safe`:
// the insets in window units. A degenerate output counts as one pixel.
Screen fit_screen(int output_w, int output_h, Vec2 design, float pixels_per_unit = 1, Insets safe = {});

// The view's logical screen drawn at its own size, one pixel to a logical pixel (a screenshot).
Screen design_screen(const View& view);

// Maps world and screen-space coordinates (both y up) to logical pixels (y down) for one frame.
// World: the camera's position is the screen's centre, and the view's height in world units spans
// the view's logical height (a taller screen shows more). Screen space: logical pixels from the
// anchor's point of the laid-out rectangle, which is moved to the same point of the screen's safe
// area: the top-left corner to the top-left corner, an edge's middle to that edge's middle, the
// centre stays.
class Projection {
 public:
  Projection(const View& view, Vec2 camera, const Screen& screen);

  float pixels_per_unit() const { return pixels_per_unit_; }
  Vec2 world(Vec2 p) const {
    return {half_width_ + (p.x - camera_.x) * pixels_per_unit_, half_height_ - (p.y - camera_.y) * pixels_per_unit_};
  }
  Vec2 screen(Vec2 p, Anchor anchor = {}) const {
    return {half_width_ + p.x + shift_x_[anchor.x + 1], half_height_ - p.y - shift_y_[anchor.y + 1]};
  }
  Rect logical_screen() const { return {0, 0, half_width_ * 2, half_height_ * 2}; }

 private:
  Vec2 camera_;
  float half_width_;
  float half_height_;
  float pixels_per_unit_;
  // How far an anchor moves what it places (y up), for each of -1, 0 and 1.
  float shift_x_[3];
  float shift_y_[3];
};

}  // namespace boingy::frontend
