#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/text_label.h"
#include "scene/types.h"

namespace boingy {

class Body;
class Component;
class Object;

// What the engine does when an object changes in a way that physics must follow. Called only on a
// real change, never on a no-op, so showing a shown object costs a comparison.
class ObjectObserver {
 public:
  virtual ~ObjectObserver() = default;
  // `object` became shown or hidden in the scene (its own flag or an ancestor's changed).
  virtual void visibility_changed(Object& object) = 0;
  // `object`'s world position changed by a direct set (not by its own body's motion).
  virtual void moved(Object& object) = 0;
  // `object`'s world scale changed.
  virtual void rescaled(Object& object) = 0;
};

// A scene object. The tree is fixed once the scene is loaded; the game never creates objects.
// "Position" is the world position; "scale" is the local scale. Shown in the scene = the own flag
// and every ancestor's.
class Object {
 public:
  Object(std::string name, std::string id);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  // The id from the scene file, or empty.
  const std::string& id() const { return id_; }
  // The id when there is one, else the name: how errors and queries name the object.
  const std::string& label_name() const { return id_.empty() ? name_ : id_; }

  bool shown() const { return own_shown_; }
  bool visible() const { return visible_; }
  void set_shown(bool shown);
  void show() { set_shown(true); }
  void hide() { set_shown(false); }

  Vec3 position() const;
  void set_position(Vec3 world);
  Vec3 local_position() const { return local_position_; }
  Vec3 scale() const { return local_scale_; }
  void set_scale(Vec3 local);
  Vec3 world_scale() const;

  const std::string& tag() const { return tag_; }

  // The object's 2D body, or null.
  Body* body() const { return body_; }
  // The object's text label, or null.
  TextLabel* text_label() const { return label_.get(); }
  // The text label a step needs; throws WiringError when the object carries none.
  TextLabel& text() const;
  bool is_input_field() const { return input_field_; }

  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  const std::vector<Component*>& components() const { return components_; }

  // Building the tree: the engine's loader only.
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  void set_local(Vec3 position, Vec3 scale) {
    local_position_ = position;
    local_scale_ = scale;
  }
  void set_own_flag(bool shown) { own_shown_ = shown; }
  void add_child(Object& child);
  void add_component(Component& component) { components_.push_back(&component); }
  void set_label(TextLabel label) { label_ = std::make_unique<TextLabel>(std::move(label)); }
  void set_input_field(bool input) { input_field_ = input; }
  void set_body(Body* body) { body_ = body; }
  void set_observer(ObjectObserver* observer) { observer_ = observer; }
  // Recomputes the shown-in-scene flags of the whole subtree without notifying (at load).
  void settle_visibility();
  // The physics moved the body: store the new world position without notifying.
  void track_body(Vec2 world);

 private:
  void propagate_visibility(bool parent_visible);
  void notify_moved_subtree();
  void notify_rescaled_subtree();
  void notify_moved_and_rescaled_subtree();

  std::string name_;
  std::string id_;
  bool own_shown_ = true;
  bool visible_ = true;
  Vec3 local_position_{};
  Vec3 local_scale_{1, 1, 1};
  std::string tag_;
  Body* body_ = nullptr;
  std::unique_ptr<TextLabel> label_;
  bool input_field_ = false;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<Component*> components_;
  ObjectObserver* observer_ = nullptr;
};

}  // namespace boingy
