#include "engine/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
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

float extent(float v) {
  const float a = std::abs(v);
  return std::isfinite(a) && a > kMinExtent ? a : kMinExtent;
}

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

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

b2Fixture* attach_collider(b2Body& body, Object& object, const ColliderSpec& spec) {
  const Vec3 s = object.world_scale();
  // The offset keeps the scale's sign so a mirrored object's collider mirrors with its children.
  const b2Vec2 offset{finite_or_zero(spec.offset.x * s.x), finite_or_zero(spec.offset.y * s.y)};
  b2PolygonShape box;
  b2CircleShape circle;
  b2FixtureDef def;
  if (spec.shape == ColliderSpec::Shape::Box) {
    box.SetAsBox(extent(spec.size.x * s.x / 2), extent(spec.size.y * s.y / 2), offset, 0);
    def.shape = &box;
  } else {
    circle.m_radius = extent(spec.radius * std::max(std::abs(s.x), std::abs(s.y)));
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

// A component's view of a Box2D body.
class Box2dBody final : public Body {
 public:
  explicit Box2dBody(b2Body& body) : body_(body) {}
  Vec2 velocity() const override {
    const b2Vec2 v = body_.GetLinearVelocity();
    return {v.x, v.y};
  }
  void set_velocity(Vec2 v) override {
    body_.SetLinearVelocity({v.x, v.y});
    body_.SetAwake(true);
  }

 private:
  b2Body& body_;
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
  };

  struct Pending {
    enum class Kind { Visibility, Move, Rescale };
    Kind kind;
    Record* record;
  };

  explicit Impl(Vec2 gravity) : world({gravity.x, gravity.y}) { world.SetContactListener(this); }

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
  b2World world;
};

void Physics::Impl::add(Object& object, std::optional<BodySpec> body,
                        std::optional<ColliderSpec> collider) {
  if (records.contains(&object)) {
    throw std::logic_error("the object \"" + object.label_name() + "\" already has a physics body");
  }
  if (world.IsLocked()) throw std::logic_error("physics bodies cannot be added during a step");
  const BodySpec spec = body.value_or(BodySpec{});
  const Vec3 position = object.position();
  b2BodyDef def;
  def.type = to_box2d(spec.type);
  def.position.Set(position.x, position.y);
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
    record->fixture = attach_collider(*record->body, object, *collider);
  } else if (spec.type == BodyType::Dynamic) {
    // Gravity acts through the mass, and a body without fixtures has none: it would float.
    b2MassData mass;
    mass.mass = 1;
    mass.center.SetZero();
    mass.I = 0;
    record->body->SetMassData(&mass);
  }
  record->handle = std::make_unique<Box2dBody>(*record->body);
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
  // SetTransform keeps the velocity; never SetAwake(false) on the way, which would zero it.
  record.body->SetTransform({p.x, p.y}, 0);
  record.body->SetAwake(true);
}

void Physics::Impl::apply_rescale(Record& record) {
  if (!record.collider) return;
  const b2Vec2 velocity = record.body->GetLinearVelocity();
  if (record.fixture != nullptr) {
    rebuilding = true;
    record.body->DestroyFixture(record.fixture);
    rebuilding = false;
    record.fixture = nullptr;
  }
  record.fixture = attach_collider(*record.body, *record.object, *record.collider);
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
      if (!b2TestOverlap(mine.GetShape(), 0, theirs->GetShape(), 0, body.GetTransform(),
                         other.GetTransform())) {
        continue;
      }
      const ZonePair pair = mine.IsSensor() ? ZonePair{object_of(&mine), object_of(theirs)}
                                            : ZonePair{object_of(theirs), object_of(&mine)};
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
    const ZonePair pair = a->IsSensor() ? ZonePair{object_of(a), object_of(b)}
                                        : ZonePair{object_of(b), object_of(a)};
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
      held_through_rebuild.push_back(a->IsSensor() ? ZonePair{object_of(a), object_of(b)}
                                                   : ZonePair{object_of(b), object_of(a)});
    }
    return;
  }
  events.push_back({PhysicsEvent::Kind::ContactEnd, object_of(a), object_of(b)});
  events.push_back({PhysicsEvent::Kind::ContactEnd, object_of(b), object_of(a)});
}

Physics::Physics(Vec2 gravity) : impl_(std::make_unique<Impl>(gravity)) {}

Physics::~Physics() = default;

void Physics::add(Object& object, std::optional<BodySpec> body,
                  std::optional<ColliderSpec> collider) {
  impl_->add(object, body, collider);
}

void Physics::step(float dt) { impl_->step(dt); }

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

void Physics::moved(Object& object) { impl_->request(Impl::Pending::Kind::Move, object); }

void Physics::rescaled(Object& object) { impl_->request(Impl::Pending::Kind::Rescale, object); }

bool Physics::has_body(const Object& object) const { return impl_->records.contains(&object); }

}  // namespace boingy
