/*
 * Keeps the position, scale and visibility of a scene tree in step. Position and scale are stored
 * relative to the parent and composed by walking up to the root on each read, whereas the
 * shown-in-scene flag is cached per object and pushed down when it changes. Setters store the new
 * value before they notify the observer, so a callback already reads the new state. Loading and
 * body tracking store without notifying.
 */
#include "scene/object.h"

#include "scene/wiring_error.h"

namespace boingy {

Object::Object(std::string name, std::string id) : name_(std::move(name)), id_(std::move(id)) {}

void Object::set_shown(bool shown) {
  if (own_shown_ == shown) return;
  own_shown_ = shown;
  propagate_visibility(parent_ == nullptr || parent_->visible_);
}

void Object::propagate_visibility(bool parent_visible) {
  const bool now = parent_visible && own_shown_;
  // Descendants depend on this object only through visible_, so an unchanged value ends the walk:
  // hiding an object under a hidden parent notifies nobody.
  if (now == visible_) return;
  visible_ = now;
  if (observer_ != nullptr) observer_->visibility_changed(*this);
  for (Object* child : children_) child->propagate_visibility(now);
}

void Object::settle_visibility() {
  visible_ = own_shown_ && (parent_ == nullptr || parent_->visible_);
  for (Object* child : children_) child->settle_visibility();
}

Vec3 Object::world_scale() const {
  if (parent_ == nullptr) return local_scale_;
  const Vec3 p = parent_->world_scale();
  return {p.x * local_scale_.x, p.y * local_scale_.y, p.z * local_scale_.z};
}

// The parent's world scale stretches the local offset: a parent at x = 10 with scale 2 puts a
// child with local x = 3 at 16. set_position() inverts this: (16 - 10) / 2 = 3.
Vec3 Object::position() const {
  if (parent_ == nullptr) return local_position_;
  const Vec3 origin = parent_->position();
  const Vec3 s = parent_->world_scale();
  return {origin.x + s.x * local_position_.x, origin.y + s.y * local_position_.y, origin.z + s.z * local_position_.z};
}

namespace {
// The local coordinate that puts a child at `world` under a parent at `origin` with scale `s`; a
// parent scaled to zero on an axis leaves that coordinate as it was.
float to_local(float world, float origin, float s, float current) {
  return s == 0 ? current : (world - origin) / s;
}
}  // namespace

void Object::set_position(Vec3 world) {
  Vec3 local = world;
  if (parent_ != nullptr) {
    const Vec3 origin = parent_->position();
    const Vec3 s = parent_->world_scale();
    local = {to_local(world.x, origin.x, s.x, local_position_.x), to_local(world.y, origin.y, s.y, local_position_.y),
             to_local(world.z, origin.z, s.z, local_position_.z)};
  }
  if (local == local_position_) return;
  local_position_ = local;
  notify_moved_subtree();
}

// Depth comes from the current position, since the body is 2D; under a parent the local z is not
// written at all.
void Object::track_body(Vec2 world) {
  const Vec3 now = position();
  Vec3 target{world.x, world.y, now.z};
  if (parent_ == nullptr) {
    local_position_ = target;
    return;
  }
  const Vec3 origin = parent_->position();
  const Vec3 s = parent_->world_scale();
  local_position_.x = to_local(target.x, origin.x, s.x, local_position_.x);
  local_position_.y = to_local(target.y, origin.y, s.y, local_position_.y);
}

void Object::set_scale(Vec3 local) {
  if (local == local_scale_) return;
  local_scale_ = local;
  notify_rescaled_subtree();
}

void Object::notify_moved_subtree() {
  if (observer_ == nullptr) return;
  observer_->moved(*this);
  for (Object* child : children_) child->notify_moved_subtree();
}

// An object's own position uses its parent's scale, not its own, so only descendants are reported
// as moved too.
void Object::notify_rescaled_subtree() {
  if (observer_ == nullptr) return;
  observer_->rescaled(*this);
  // A descendant's world position and world scale both depend on this scale.
  for (Object* child : children_) child->notify_moved_and_rescaled_subtree();
}

void Object::notify_moved_and_rescaled_subtree() {
  observer_->moved(*this);
  observer_->rescaled(*this);
  for (Object* child : children_) child->notify_moved_and_rescaled_subtree();
}

TextLabel& Object::text() const {
  if (!label_) throw WiringError("the object \"" + label_name() + "\" has no text label");
  return *label_;
}

// Leaves the cached visibility alone; settle_visibility() must run from the root once the tree is
// built.
void Object::add_child(Object& child) {
  child.parent_ = this;
  children_.push_back(&child);
}

}  // namespace boingy
