#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/types.h"

namespace boingy {

class Object;

enum class BodyType { Dynamic, Kinematic, Static };

struct BodySpec {
  BodyType type = BodyType::Static;
  float gravity_scale = 1;
};

struct ColliderSpec {
  enum class Shape { Box, Circle };
  Shape shape = Shape::Box;
  Vec2 size{1, 1};        // box: full width and height, before the object's world scale
  float radius = 0.5f;    // circle, before the object's world scale
  Vec2 offset{};          // from the object's position, before the object's world scale
  float friction = 0.2f;  // Box2D mixes two touching colliders' frictions as the root of their product
  // A box's corners cut at 45 degrees this far along each side, before the object's world scale
  // (at most 45 % of the shorter side). Pushed into a step lower than the cut, a cut
  // corner rides up over it, where a square one stands against it for good.
  float bevel = 0;
  bool trigger = false;  // true: a zone that reports bodies entering; false: solid
};

// Every world value handed to Box2D (a position, a collider's half-size, offset and radius, a
// velocity) is finite and at most this in size, in metres (per second). Box2D asserts on a value
// that is not finite, and float arithmetic on larger ones overflows into one; within a million the
// world still keeps a precision of a tenth of a metre.
inline constexpr float kWorldLimit = 1e6f;

// Whether every component of `v` is finite and at most kWorldLimit in size.
bool within_world(Vec3 v);
// Whether the collider, sized by an object's world scale, keeps its extents, offset and radius
// within the world.
bool collider_within_world(const ColliderSpec& spec, Vec3 world_scale);

// What the physics reports to the engine, which calls the components after the step.
struct PhysicsEvent {
  enum class Kind { ZoneEnter, ContactBegin, ContactEnd };
  Kind kind;
  Object* receiver;  // ZoneEnter: the zone's object; contacts: the object whose contact changed
  Object* other;     // the entering or touching collider's object
};

// One Box2D world for the scene. Box2D forbids changing the world inside its step and callbacks,
// so every event is queued and handed out by take_events(); changes requested while the world is
// locked are applied right after the step.
//
// A value outside the world (see kWorldLimit) never reaches Box2D: a move there, a rescale that
// would size a collider there or such a velocity is refused, the body keeps its state, and
// `report` hears it, once for each object and kind of change until a good value comes again.
class Physics {
 public:
  using Report = std::function<void(const std::string&)>;

  explicit Physics(Vec2 gravity, Report report = {});
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // Gives `object` its Box2D body and collider: the body described by `body` (a static body when
  // absent), placed at the object's world position, the collider sized by its world scale, and
  // enabled exactly when the object is shown in the scene. Calls object.set_body() with a Body whose
  // velocity can be read and set. Dynamic bodies never sleep and keep a fixed rotation. A position
  // or size outside the world (which the scene loader refuses) is brought into it.
  void add(Object& object, std::optional<BodySpec> body, std::optional<ColliderSpec> collider);

  // One simulation step of `dt` seconds; afterwards every moving body's object has its new position.
  void step(float dt);

  // The events since the last call, in the order they happened. Zone entries are reported once per
  // entry (a contact reported twice in one step counts once); contact begin and end are reported to
  // both objects of a solid pair; a body entering a zone reports only ZoneEnter to the zone.
  // EndContact also fires when a body is disabled or a collider rebuilt, outside any step.
  std::vector<PhysicsEvent> take_events();

  // The object's shown-in-scene flag changed: enable or disable its body to match.
  void visibility_changed(Object& object);
  // The object was moved directly: move its body there, keeping its velocity.
  void moved(Object& object);
  // The object's world scale changed: rebuild its collider at the new size.
  void rescaled(Object& object);

  bool has_body(const Object& object) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace boingy
