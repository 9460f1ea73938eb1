#pragma once

#include <string_view>

#include "scene/object.h"
#include "scene/services.h"

namespace boingy {

class ComponentType;

// The collider that entered a zone. `object` is null when a scenario step reports the entry.
struct Collider {
  Object* object = nullptr;
};

// A game component attached to a scene object. Operations are plain member functions without
// arguments, or callables registered for the class, listed in the type's table (its static
// `describe`, see component_type.h); the engine calls the callbacks below.
// A callback runs only while the component's object is shown in the scene.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // Once, at the beginning of the first frame in which the object is shown in the scene (or before
  // the first callback after it is shown), before any other callback of this component.
  virtual void start() {}
  // Every frame, also at time scale 0.
  virtual void update() {}
  // Every physics step, before the simulation.
  virtual void fixed_update() {}
  // A body entered the zone (trigger collider) on this component's object.
  virtual void on_zone_enter(const Collider&) {}
  // A contact of this object's body with another collider began or ended.
  virtual void on_contact_begin(std::string_view /*other_tag*/) {}
  virtual void on_contact_end(std::string_view /*other_tag*/) {}

  Object& object() const { return *object_; }
  Services& services() const { return *services_; }
  const ComponentType& type() const { return *type_; }

  // Set once by the engine when it builds the component.
  void attach(Object& object, Services& services, const ComponentType& type) {
    object_ = &object;
    services_ = &services;
    type_ = &type;
  }
  bool started() const { return started_; }
  void mark_started() { started_ = true; }

 protected:
  // Sends `message` to the shown object named `to`; throws WiringError when there is none.
  void send(std::string_view to, std::string_view message) const { services_->send(to, message); }
  Object* find(std::string_view name) const { return services_->find(name); }

 private:
  Object* object_ = nullptr;
  Services* services_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool started_ = false;
};

}  // namespace boingy
