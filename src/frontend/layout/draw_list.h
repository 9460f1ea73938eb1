#pragma once

#include <vector>

#include "engine/scene.h"
#include "frontend/layout/geometry.h"

namespace boingy::frontend {

// A label's font size when the look gives none: in logical pixels on the screen, in world units
// in the world.
inline constexpr float kScreenTextSize = 32;
inline constexpr float kWorldTextSize = 0.5f;

// An object that has a look, with the space it is drawn in.
struct Drawable {
  Object* object;
  const Look* look;
  bool screen;    // its own look's `screen`, or an ancestor's
  Anchor anchor;  // on the screen: its own look's, else the nearest ancestor's, else the centre
};

// What a scene draws, in drawing order: world objects, then screen-space objects over them; within
// each, by layer, then in scene order. A scene's objects and looks are fixed once it is loaded, so
// the order is worked out once; each frame only skips the objects not shown.
class DrawList {
 public:
  explicit DrawList(const Scene& scene);

  const std::vector<Drawable>& items() const { return items_; }
  // The view's camera, or none (the camera stays at the origin).
  const Object* camera() const { return camera_; }
  // The camera's view of this frame on `screen`.
  Projection projection(const View& view, const Screen& screen) const;
  // How much of the view's veil covers the world, 0 to 1: none while the camera is within a view's
  // width of the view's hero, all of it from two widths on. A camera that
  // travels far (the hero sent to the other course) so crosses the way there unseen instead of
  // sweeping half of one course and half of the other across the screen.
  float veil(const View& view) const;

 private:
  std::vector<Drawable> items_;
  const Object* camera_ = nullptr;
  const Object* hero_ = nullptr;
};

// Whether a drawable is drawn in this frame: its object is shown in the scene and its look's
// "while" holds.
inline bool drawn_now(const Drawable& d) {
  return d.object->visible() && (!d.look->condition || d.look->condition->holds());
}

// The rectangle an object is drawn in: its look's size times its world scale (negative scales
// mirror, they do not shrink), centred on its position.
Rect drawn_rect(const Drawable& d, const Projection& projection);

// The font size of a drawable's label in logical pixels.
float label_pixels(const Drawable& d, const Projection& projection);

// The topmost button or input field drawn under `point` (logical pixels), or null. Only buttons and
// input fields take the pointer: a label or a picture drawn over a button does not hide it.
Object* hit_test(const DrawList& list, const Scene& scene, const Projection& projection, Vec2 point);

// Whether a press at `point` starts on the UI: on a shown button or input field, or on a shown
// screen-space object that draws something there (a sprite, a shape or a label: a page laid over
// the game, a result window, the coin counter). Such a press is the UI's and never the hero's.
bool on_ui(const DrawList& list, const Scene& scene, const Projection& projection, Vec2 point);

}  // namespace boingy::frontend
