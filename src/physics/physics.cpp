#include "physics/physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include <box2d/box2d.h>

#include "scene/body.h"
#include "scene/object.h"

namespace boingy {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Box2D asserts on (or silently mishandles) empty shapes, so a collider never gets thinner.
constexpr float kMinExtent = 0.001f;

bool within_world(float v) {
  return std::isfinite(v) && std::abs(v) <= kWorldLimit;
}

// A collider as Box2D takes it: sized, and its offset placed, by the object's world scale.
struct Geometry {
  b2Vec2 half_size;  // box
  float radius;      // circle
  b2Vec2 offset;
  float bevel;  // box
};

Geometry geometry(const ColliderSpec& spec, Vec3 s) {
  // The offset keeps the scale's sign so a mirrored object's collider mirrors with its children.
  return {{std::abs(spec.size.x * s.x / 2), std::abs(spec.size.y * s.y / 2)},
          spec.radius * std::max(std::abs(s.x), std::abs(s.y)),
          {spec.offset.x * s.x, spec.offset.y * s.y},
          spec.bevel * std::min(std::abs(s.x), std::abs(s.y))};
}

bool within_world(const Geometry& g) {
  return within_world(g.half_size.x) && within_world(g.half_size.y) && within_world(g.radius) && within_world(g.offset.x) &&
         within_world(g.offset.y);
}

// A size brought into the world: never below `smallest`, never beyond the limit.
float size_in_world(float v, float smallest) {
  return std::isfinite(v) ? std::clamp(v, smallest, kWorldLimit) : smallest;
}

float coordinate_in_world(float v) {
  return std::isfinite(v) ? std::clamp(v, -kWorldLimit, kWorldLimit) : 0.0f;
}

std::string text_of(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

std::string text_of(Vec2 v) {
  return "[" + text_of(v.x) + ", " + text_of(v.y) + "]";
}

std::string text_of(Vec3 v) {
  return "[" + text_of(v.x) + ", " + text_of(v.y) + ", " + text_of(v.z) + "]";
}

std::string limit_text() {
  return std::to_string(static_cast<long>(kWorldLimit));
}

Object* object_of(b2Fixture* fixture) {
  return reinterpret_cast<Object*>(fixture->GetUserData().pointer);
}

b2BodyType to_box2d(BodyType type) {
  switch (type) {
    case BodyType::Dynamic: return b2_dynamicBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: break;
  }
  return b2_staticBody;
}

int depth_of(const Object& object) {
  int depth = 0;
  for (const Object* p = object.parent(); p != nullptr; p = p->parent()) ++depth;
  return depth;
}

// `g` is within the world, or is brought into it here.
b2Fixture* attach_collider(b2Body& body, Object& object, const ColliderSpec& spec, Geometry g) {
  const b2Vec2 offset{coordinate_in_world(g.offset.x), coordinate_in_world(g.offset.y)};
  b2PolygonShape box;
  b2CircleShape circle;
  b2FixtureDef def;
  if (spec.shape == ColliderSpec::Shape::Box) {
    const float hx = size_in_world(g.half_size.x, kMinExtent), hy = size_in_world(g.half_size.y, kMinExtent);
    // Below the slop Box2D would weld the cut's two corners into one: a plain box.
    const float cut = std::isfinite(g.bevel) ? std::min(g.bevel, 0.9f * std::min(hx, hy)) : 0.0f;
    if (cut > b2_linearSlop) {
      const b2Vec2 corners[8] = {{-hx + cut, -hy}, {hx - cut, -hy}, {hx, -hy + cut}, {hx, hy - cut},
                                 {hx - cut, hy},   {-hx + cut, hy}, {-hx, hy - cut}, {-hx, -hy + cut}};
      b2Vec2 placed[8];
      for (int i = 0; i < 8; ++i) placed[i] = corners[i] + offset;
      box.Set(placed, 8);
    } else {
      box.SetAsBox(hx, hy, offset, 0);
    }
    def.shape = &box;
  } else {
    circle.m_radius = size_in_world(g.radius, kMinExtent);
    circle.m_p = offset;
    def.shape = &circle;
  }
  // How slippery a collider is belongs to the scene, not to this layer.
  def.density = 1;
  def.friction = spec.friction;
  def.restitution = 0;
  def.isSensor = spec.trigger;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(&object);
  return body.CreateFixture(&def);
}

// A component's view of a Box2D body. A velocity that `admit` turns down is not set.
class Box2dBody final : public Body {
 public:
  Box2dBody(b2Body& body, std::function<bool(Vec2)> admit) : body_(body), admit_(std::move(admit)) {}
  Vec2 velocity() const override {
    const b2Vec2 v = body_.GetLinearVelocity();
    return {v.x, v.y};
  }
  void set_velocity(Vec2 v) override {
    if (!admit_(v)) return;
    body_.SetLinearVelocity({v.x, v.y});
    body_.SetAwake(true);
  }

 private:
  b2Body& body_;
  std::function<bool(Vec2)> admit_;
};

// Collects the fixtures whose fat boxes overlap a query box, except one.
class FixturesNear final : public b2QueryCallback {
 public:
  explicit FixturesNear(const b2Fixture* except) : except_(except) {}
  bool ReportFixture(b2Fixture* fixture) override {
    if (fixture != except_) found.push_back(fixture);
    return true;
  }
  std::vector<b2Fixture*> found;

 private:
  const b2Fixture* except_;
};

struct ZonePair {
  Object* zone;
  Object* other;
  bool operator==(const ZonePair&) const = default;
  bool involves(const Object* o) const { return zone == o || other == o; }
};

bool contains(const std::vector<ZonePair>& pairs, const ZonePair& pair) {
  return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
}

}  // namespace

struct Physics::Impl final : public b2ContactListener {
  struct Record {
    Object* object = nullptr;
    b2Body* body = nullptr;
    b2Fixture* fixture = nullptr;  // null without a collider
    std::optional<ColliderSpec> collider;
    std::unique_ptr<Box2dBody> handle;
    int depth = 0;
    // Whether the last change of each kind was refused: a refusal is reported when it begins.
    std::array<bool, 3> refusing{};
  };

  enum Change { kMove, kRescale, kVelocity };

  struct Pending {
    enum class Kind { Visibility, Move, Rescale };
    Kind kind;
    Record* record;
  };

  Impl(Vec2 gravity, Report reporter) : report(std::move(reporter)), world({gravity.x, gravity.y}) {
    world.SetContactListener(this);
  }

  // Whether a change of `kind` may go ahead; reports `refusal` when a run of refused ones begins.
  bool admit(Record& record, Change kind, bool ok, const std::function<std::string()>& refusal) {
    const bool was_refusing = std::exchange(record.refusing[kind], !ok);
    if (!ok && !was_refusing && report) report("physics: " + refusal());
    return ok;
  }

  Record* find(const Object& object) {
    const auto it = records.find(&object);
    return it == records.end() ? nullptr : it->second.get();
  }

  void add(Object& object, std::optional<BodySpec> body, std::optional<ColliderSpec> collider);
  void step(float dt);
  void request(Pending::Kind kind, Object& object);
  void apply(const Pending& pending);
  void apply_visibility(Record& record);
  void apply_move(Record& record);
  void apply_rescale(Record& record);
  void copy_positions_back();
  void track_unsimulated_zones();
  void zone_entered(ZonePair pair);

  // Box2D calls these inside its step, and synchronously from SetEnabled and DestroyFixture: they
  // only queue, because the world may be locked and the caller may be mid-change.
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  std::unordered_map<const Object*, std::unique_ptr<Record>> records;
  // Bodies that move, parents before children, so a child's tracked position is not shifted by
  // its parent's update afterwards.
  std::vector<Record*> moving;
  std::vector<Pending> pending;
  std::vector<PhysicsEvent> events;
  std::vector<ZonePair> entered_this_step;
  // Zone pairs whose contact ended only because a collider was rebuilt: if the next step finds
  // them touching again, the body never left, so that is not a new entry.
  std::vector<ZonePair> held_through_rebuild;
  bool rebuilding = false;
  // Zone overlaps Box2D does not simulate (no dynamic body in the pair), tracked by hand.
  std::vector<ZonePair> unsimulated_overlaps;
  Report report;
  b2World world;
};

void Physics::Impl::add(Object& object, std::optional<BodySpec> body, std::optional<ColliderSpec> collider) {
  if (records.contains(&object)) {
    throw std::logic_error("the object \"" + object.label_name() + "\" already has a physics body");
  }
  if (world.IsLocked()) throw std::logic_error("physics bodies cannot be added during a step");
  const BodySpec spec = body.value_or(BodySpec{});
  const Vec3 position = object.position();
  b2BodyDef def;
  def.type = to_box2d(spec.type);
  def.position.Set(coordinate_in_world(position.x), coordinate_in_world(position.y));
  def.fixedRotation = true;
  // A sleeping body is not tested against a static zone, so it would never report entering one.
  def.allowSleep = false;
  def.gravityScale = spec.gravity_scale;
  def.enabled = object.visible();
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(&object);

  auto record = std::make_unique<Record>();
  record->object = &object;
  record->body = world.CreateBody(&def);
  record->collider = collider;
  record->depth = depth_of(object);
  if (collider) {
    record->fixture = attach_collider(*record->body, object, *collider, geometry(*collider, object.world_scale()));
  } else if (spec.type == BodyType::Dynamic) {
    // Gravity acts through the mass, and a body without fixtures has none: it would float.
    b2MassData mass;
    mass.mass = 1;
    mass.center.SetZero();
    mass.I = 0;
    record->body->SetMassData(&mass);
  }
  record->handle = std::make_unique<Box2dBody>(*record->body, [this, r = record.get()](Vec2 v) {
    return admit(*r, kVelocity, within_world(Vec3{v.x, v.y, 0}), [&] {
      return "\"" + r->object->label_name() + "\" cannot be given the velocity " + text_of(v) +
             ": a velocity must be finite and at most " + limit_text() + " in size; it keeps its velocity";
    });
  });
  object.set_body(record->handle.get());

  if (spec.type != BodyType::Static) {
    const auto at = std::upper_bound(moving.begin(), moving.end(), record->depth,
                                     [](int depth, const Record* r) { return depth < r->depth; });
    moving.insert(at, record.get());
  }
  records.emplace(&object, std::move(record));
}

void Physics::Impl::step(float dt) {
  entered_this_step.clear();
  world.Step(dt, kVelocityIterations, kPositionIterations);
  held_through_rebuild.clear();
  // Before copying positions back: a move requested during the step must win over the simulation.
  std::vector<Pending> due;
  due.swap(pending);
  for (const Pending& p : due) apply(p);
  copy_positions_back();
  track_unsimulated_zones();
}

void Physics::Impl::request(Pending::Kind kind, Object& object) {
  Record* record = find(object);
  if (record == nullptr) return;
  const Pending p{kind, record};
  // A locked world ignores SetTransform and SetEnabled (or asserts): apply after the step.
  if (world.IsLocked()) {
    pending.push_back(p);
  } else {
    apply(p);
  }
}

void Physics::Impl::apply(const Pending& p) {
  switch (p.kind) {
    case Pending::Kind::Visibility: apply_visibility(*p.record); break;
    case Pending::Kind::Move: apply_move(*p.record); break;
    case Pending::Kind::Rescale: apply_rescale(*p.record); break;
  }
}

void Physics::Impl::apply_visibility(Record& record) {
  const bool shown = record.object->visible();
  if (record.body->IsEnabled() == shown) return;
  if (!shown) {
    // Hidden means gone: showing it again over a zone is a new entry.
    const auto involved = [&](const ZonePair& pair) { return pair.involves(record.object); };
    std::erase_if(held_through_rebuild, involved);
    std::erase_if(unsimulated_overlaps, involved);
  }
  record.body->SetEnabled(shown);
  if (shown) record.body->SetAwake(true);
}

void Physics::Impl::apply_move(Record& record) {
  const Vec3 p = record.object->position();
  const bool ok = within_world(Vec3{p.x, p.y, 0});
  if (!admit(record, kMove, ok, [&] {
        return "\"" + record.object->label_name() + "\" cannot be moved to " + text_of(p) +
               ": a position must be finite and at most " + limit_text() + " in size; its body stays where it was";
      })) {
    return;
  }
  // SetTransform keeps the velocity; never SetAwake(false) on the way, which would zero it.
  record.body->SetTransform({p.x, p.y}, 0);
  record.body->SetAwake(true);
}

void Physics::Impl::apply_rescale(Record& record) {
  if (!record.collider) return;
  const Vec3 scale = record.object->world_scale();
  const Geometry g = geometry(*record.collider, scale);
  if (!admit(record, kRescale, within_world(g), [&] {
        return "the collider of \"" + record.object->label_name() + "\" cannot take the world scale " + text_of(scale) +
               ": its size, radius and offset must stay finite and at most " + limit_text() + " in size; it keeps its size";
      })) {
    return;
  }
  const b2Vec2 velocity = record.body->GetLinearVelocity();
  if (record.fixture != nullptr) {
    rebuilding = true;
    record.body->DestroyFixture(record.fixture);
    rebuilding = false;
    record.fixture = nullptr;
  }
  record.fixture = attach_collider(*record.body, *record.object, *record.collider, g);
  record.body->SetLinearVelocity(velocity);
  record.body->SetAwake(true);
}

void Physics::Impl::copy_positions_back() {
  for (Record* r : moving) {
    if (!r->body->IsEnabled()) continue;
    const b2Vec2 p = r->body->GetPosition();
    r->object->track_body({p.x, p.y});
  }
}

// Box2D never pairs two bodies of which none is dynamic, so a kinematic body would pass through a
// static or kinematic zone unnoticed; overlaps with a kinematic body are tested here instead.
void Physics::Impl::track_unsimulated_zones() {
  std::vector<ZonePair> now;
  for (const Record* r : moving) {
    b2Body& body = *r->body;
    if (body.GetType() != b2_kinematicBody || !body.IsEnabled() || r->fixture == nullptr) continue;
    b2Fixture& mine = *r->fixture;
    b2AABB box;
    mine.GetShape()->ComputeAABB(&box, body.GetTransform(), 0);
    FixturesNear near(&mine);
    world.QueryAABB(&near, box);
    for (b2Fixture* theirs : near.found) {
      const b2Body& other = *theirs->GetBody();
      if (other.GetType() == b2_dynamicBody) continue;  // Box2D reports those pairs itself
      if (theirs->IsSensor() == mine.IsSensor()) continue;
      if (!b2TestOverlap(mine.GetShape(), 0, theirs->GetShape(), 0, body.GetTransform(), other.GetTransform())) {
        continue;
      }
      const ZonePair pair =
          mine.IsSensor() ? ZonePair{object_of(&mine), object_of(theirs)} : ZonePair{object_of(theirs), object_of(&mine)};
      if (!contains(now, pair)) now.push_back(pair);
    }
  }
  for (const ZonePair& pair : now) {
    if (!contains(unsimulated_overlaps, pair)) zone_entered(pair);
  }
  unsimulated_overlaps = std::move(now);
}

void Physics::Impl::zone_entered(ZonePair pair) {
  if (contains(entered_this_step, pair)) return;
  entered_this_step.push_back(pair);
  events.push_back({PhysicsEvent::Kind::ZoneEnter, pair.zone, pair.other});
}

void Physics::Impl::BeginContact(b2Contact* contact) {
  b2Fixture* a = contact->GetFixtureA();
  b2Fixture* b = contact->GetFixtureB();
  if (a->IsSensor() && b->IsSensor()) return;
  if (a->IsSensor() || b->IsSensor()) {
    const ZonePair pair = a->IsSensor() ? ZonePair{object_of(a), object_of(b)} : ZonePair{object_of(b), object_of(a)};
    const auto held = std::find(held_through_rebuild.begin(), held_through_rebuild.end(), pair);
    if (held != held_through_rebuild.end()) {
      held_through_rebuild.erase(held);
      return;
    }
    zone_entered(pair);
    return;
  }
  events.push_back({PhysicsEvent::Kind::ContactBegin, object_of(a), object_of(b)});
  events.push_back({PhysicsEvent::Kind::ContactBegin, object_of(b), object_of(a)});
}

void Physics::Impl::EndContact(b2Contact* contact) {
  b2Fixture* a = contact->GetFixtureA();
  b2Fixture* b = contact->GetFixtureB();
  if (a->IsSensor() && b->IsSensor()) return;
  if (a->IsSensor() || b->IsSensor()) {
    if (rebuilding) {
      held_through_rebuild.push_back(a->IsSensor() ? ZonePair{object_of(a), object_of(b)} : ZonePair{object_of(b), object_of(a)});
    }
    return;
  }
  events.push_back({PhysicsEvent::Kind::ContactEnd, object_of(a), object_of(b)});
  events.push_back({PhysicsEvent::Kind::ContactEnd, object_of(b), object_of(a)});
}

Physics::Physics(Vec2 gravity, Report report) : impl_(std::make_unique<Impl>(gravity, std::move(report))) {}

bool within_world(Vec3 v) {
  return within_world(v.x) && within_world(v.y) && within_world(v.z);
}

bool collider_within_world(const ColliderSpec& spec, Vec3 world_scale) {
  return within_world(geometry(spec, world_scale));
}

Physics::~Physics() = default;

void Physics::add(Object& object, std::optional<BodySpec> body, std::optional<ColliderSpec> collider) {
  impl_->add(object, body, collider);
}

void Physics::step(float dt) {
  impl_->step(dt);
}

// Contacts that ended come before those that began: a body moved from one floor onto another
// in a step (Box2D reports the new contact first) hears that it left the old floor and then that
// it stands on the new one, as it would had it walked across.
std::vector<PhysicsEvent> Physics::take_events() {
  std::vector<PhysicsEvent> events = std::exchange(impl_->events, {});
  std::stable_partition(events.begin(), events.end(),
                        [](const PhysicsEvent& e) { return e.kind == PhysicsEvent::Kind::ContactEnd; });
  return events;
}

void Physics::visibility_changed(Object& object) {
  impl_->request(Impl::Pending::Kind::Visibility, object);
}

void Physics::moved(Object& object) {
  impl_->request(Impl::Pending::Kind::Move, object);
}

void Physics::rescaled(Object& object) {
  impl_->request(Impl::Pending::Kind::Rescale, object);
}

bool Physics::has_body(const Object& object) const {
  return impl_->records.contains(&object);
}

}  // namespace boingy
