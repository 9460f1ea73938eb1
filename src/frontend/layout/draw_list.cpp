/*
 * Flattens the scene into a list of drawables sorted back to front, and works out from it where
 * each one lands on the logical screen and what lies under a point. The constructor settles space,
 * anchor and order once; positions and scales are read from the objects at each call. The list
 * holds pointers to the scene's objects and looks, so it is good only while those live.
 */
#include "frontend/layout/draw_list.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace boingy::frontend {

DrawList::DrawList(const Scene& scene) : camera_(scene.view().camera), hero_(scene.view().hero) {
  // Scene order is depth-first, so a parent's space and anchor are known before its children's.
  struct Placing {
    bool screen = false;
    Anchor anchor;
  };
  std::unordered_map<const Object*, Placing> placing;
  placing.reserve(scene.objects().size());
  for (const auto& owned : scene.objects()) {
    Object* object = owned.get();
    const Look* look = scene.look(*object);
    // Objects without a look get an entry too, so a bare group hands its parent's space and anchor
    // on to its children. Below a screen-space object everything stays in screen space, while a
    // nearer anchor replaces the inherited one.
    Placing p = object->parent() != nullptr ? placing[object->parent()] : Placing{};
    if (look != nullptr) {
      p.screen = p.screen || look->screen;
      if (look->anchor) p.anchor = *look->anchor;
    }
    placing[object] = p;
    if (look != nullptr) items_.push_back({object, look, p.screen, p.anchor});
  }
  // World comes before screen space whatever the layers. The sort must be stable: within a layer,
  // scene order decides which of two overlapping buttons hit_test() finds.
  std::stable_sort(items_.begin(), items_.end(), [](const Drawable& a, const Drawable& b) {
    if (a.screen != b.screen) return !a.screen;
    return a.look->layer < b.look->layer;
  });
}

Projection DrawList::projection(const View& view, const Screen& screen) const {
  Vec2 at{};
  if (camera_ != nullptr) {
    const Vec3 p = camera_->position();
    at = {p.x, p.y};
  }
  return Projection(view, at, screen);
}

// Stays 0 until the hero is one view width from the camera, then rises evenly to 1 at two widths.
// With a height of 10 on a 400 by 800 screen the width is 5, so 7.5 away gives 0.5.
float DrawList::veil(const View& view) const {
  if (!view.veil || hero_ == nullptr) return 0;
  const Vec3 c = camera_ != nullptr ? camera_->position() : Vec3{};
  const Vec3 t = hero_->position();
  const float width = view.height * static_cast<float>(view.logical_width) / static_cast<float>(view.logical_height);
  const float away = std::hypot(t.x - c.x, t.y - c.y);
  return std::clamp((away - width) / width, 0.0f, 1.0f);
}

Rect drawn_rect(const Drawable& d, const Projection& projection) {
  const Vec3 position = d.object->position();
  const Vec3 scale = d.object->world_scale();
  // A mirrored object has a negative scale; without fabs its rectangle would have a negative width
  // and contain no point.
  float w = d.look->size.x * std::fabs(scale.x);
  float h = d.look->size.y * std::fabs(scale.y);
  Vec2 centre;
  if (d.screen) {
    centre = projection.screen({position.x, position.y}, d.anchor);
  } else {
    w *= projection.pixels_per_unit();
    h *= projection.pixels_per_unit();
    centre = projection.world({position.x, position.y});
  }
  return {centre.x - w / 2, centre.y - h / 2, w, h};
}

float label_pixels(const Drawable& d, const Projection& projection) {
  // A world label of size 0.5 at scale 2, with 40 pixels per unit, comes to 40 pixels.
  const float size = d.look->text_size > 0 ? d.look->text_size : (d.screen ? kScreenTextSize : kWorldTextSize);
  const float scaled = size * std::fabs(d.object->world_scale().y);
  return d.screen ? scaled : scaled * projection.pixels_per_unit();
}

Object* hit_test(const DrawList& list, const Scene& scene, const Projection& projection, Vec2 point) {
  const std::vector<Drawable>& items = list.items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    Object& object = *it->object;
    // Anything that is neither a button nor an input field is passed over, so a label drawn on top
    // of a button does not block it.
    if (!drawn_now(*it) || (scene.button(object) == nullptr && !object.is_input_field())) continue;
    if (drawn_rect(*it, projection).contains(point)) return &object;
  }
  return nullptr;
}

bool on_ui(const DrawList& list, const Scene& scene, const Projection& projection, Vec2 point) {
  if (hit_test(list, scene, projection, point) != nullptr) return true;
  for (const Drawable& d : list.items()) {
    // World drawables leave the press to the world, their buttons having been found by hit_test()
    // above. A screen-space object counts only if it has a sprite, a shape or text, so an empty
    // container does not swallow presses.
    if (!d.screen || !drawn_now(d)) continue;
    const TextLabel* label = d.object->text_label();
    const bool draws =
        !d.look->sprite.empty() || d.look->shape != Look::Shape::None || (label != nullptr && !label->text.empty());
    if (draws && drawn_rect(d, projection).contains(point)) return true;
  }
  return false;
}

}  // namespace boingy::frontend
