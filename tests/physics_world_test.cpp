/*
 * Drives the physics through scene objects and checks what comes back: events, positions,
 * velocities and report lines. A test builds objects with the fixture, gives them to the physics
 * as a body, a collider or both, then steps the world and reads the events queued meanwhile. Later
 * changes to an object (moved, rescaled, shown, hidden) reach the physics through an observer, so
 * most tests act on the object and look at the body's answer. Events are taken out as they are
 * read, so the order of reads matters: what one call has returned is not seen by the next.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/physics.h"
#include "scene/body.h"
#include "scene/object.h"

namespace boingy {
namespace {

// Fifty steps make one second, which the step counts below rely on: at 5 m/s a body covers 0.1 m a
// step.
constexpr float kStep = 0.02f;
using Kind = PhysicsEvent::Kind;

// Forwards the scene's change notifications to the physics, as the engine does.
class Forwarder final : public ObjectObserver {
 public:
  explicit Forwarder(Physics& physics) : physics_(physics) {}
  void visibility_changed(Object& object) override { physics_.visibility_changed(object); }
  void moved(Object& object) override { physics_.moved(object); }
  void rescaled(Object& object) override { physics_.rescaled(object); }

 private:
  // Held by reference, so the physics must outlive the forwarder and the objects that notify it.
  Physics& physics_;
};

// The size is the full width and height before the object's scale, not half of it: a box of height
// 1 centred at y = 0 has its top at 0.5.
ColliderSpec box(Vec2 size, bool trigger = false, Vec2 offset = {}) {
  ColliderSpec c;
  c.shape = ColliderSpec::Shape::Box;
  c.size = size;
  c.offset = offset;
  c.trigger = trigger;
  return c;
}

// The radius is likewise taken before scaling; the size cases below show which axis of an uneven
// scale it follows.
ColliderSpec circle(float radius, Vec2 offset = {}) {
  ColliderSpec c;
  c.shape = ColliderSpec::Shape::Circle;
  c.radius = radius;
  c.offset = offset;
  return c;
}

// A gravity scale of 0 lets a body keep the velocity a test sets, so its place after n steps is
// start + velocity * n * kStep.
BodySpec dynamic(float gravity_scale = 1) {
  return {BodyType::Dynamic, gravity_scale};
}
BodySpec kinematic() {
  return {BodyType::Kinematic, 0};
}

// Objects are compared by address, since several here share a name. A contact is told to both
// sides as separate events, so a caller counts each direction on its own.
int count(const std::vector<PhysicsEvent>& events, Kind kind, const Object* receiver, const Object* other) {
  int n = 0;
  for (const PhysicsEvent& e : events) {
    if (e.kind == kind && e.receiver == receiver && e.other == other) ++n;
  }
  return n;
}

// The world all the tests share: gravity 10 m/s² downwards, no objects until a test makes them.
class PhysicsWorld : public ::testing::Test {
 protected:
  // Objects are built the way the loader builds them; the caller adds the physics.
  Object& make(const std::string& name, Vec3 position, Vec3 scale = {1, 1, 1}, Object* parent = nullptr) {
    // Held by pointer so that the references handed out stay valid when the vector grows.
    objects_.push_back(std::make_unique<Object>(name, ""));
    Object& o = *objects_.back();
    // Placed before the observer is set, so the initial placement is not forwarded as a move. With
    // a parent, the position and scale are local to it.
    o.set_local(position, scale);
    o.set_observer(&forwarder_);
    if (parent != nullptr) parent->add_child(o);
    return o;
  }

  // A static floor from x = -20 to 20 with its top at y = 0.5, so a box of side 1 rests with its
  // centre at y = 1.
  Object& ground() {
    Object& g = make("Floor", {0, 0, 0});
    g.set_tag("Ground");
    physics_.add(g, std::nullopt, box({40, 1}));
    return g;
  }

  // Steps and returns everything reported meanwhile, including events queued before the first step.
  std::vector<PhysicsEvent> run(int steps) {
    std::vector<PhysicsEvent> all = physics_.take_events();
    for (int i = 0; i < steps; ++i) {
      physics_.step(kStep);
      // Drained after every step, so the result keeps the order in which the steps reported.
      for (const PhysicsEvent& e : physics_.take_events()) all.push_back(e);
    }
    return all;
  }

  // The order of these members matters. The report callback writes to reports_ and the forwarder
  // refers to physics_, so each is declared after what it uses; objects_ comes last and so is
  // destroyed first, while its observer and the physics still exist.
  std::vector<std::string> reports_;
  Physics physics_{{0, -10}, [this](const std::string& line) { reports_.push_back(line); }};
  Forwarder forwarder_{physics_};
  std::vector<std::unique_ptr<Object>> objects_;
};

TEST_F(PhysicsWorld, FallingBoxLandsAndBothSidesHearWhoTheyTouch) {
  Object& floor = ground();
  Object& hero = make("Hero", {0, 3, 2});
  physics_.add(hero, dynamic(), box({1, 1}));

  run(5);
  EXPECT_LT(hero.position().y, 3.0f);

  // The fall of 2 m takes about 0.63 s, some 32 steps, so 100 steps leave time to settle. Exactly
  // two events also means that the box did not bounce off, which would have added ContactEnd
  // events.
  const auto events = run(100);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(count(events, Kind::ContactBegin, &hero, &floor), 1);
  EXPECT_EQ(count(events, Kind::ContactBegin, &floor, &hero), 1);
  for (const PhysicsEvent& e : events) {
    EXPECT_EQ(e.other->tag(), e.receiver == &hero ? "Ground" : "");
  }
  EXPECT_NEAR(hero.position().y, 1.0f, 0.02f);
  // The world is flat: the physics writes back x and y and must leave the object's depth alone.
  EXPECT_EQ(hero.position().z, 2.0f);
  EXPECT_NEAR(hero.body()->velocity().y, 0.0f, 0.01f);
}

TEST_F(PhysicsWorld, ZoneReportsEachEntryOnce) {
  Object& zone = make("Finish", {0, 0, 0});
  physics_.add(zone, std::nullopt, box({4, 4}, true));
  Object& hero = make("Hero", {-4, 0, 0});
  physics_.add(hero, dynamic(0), box({0.5f, 0.5f}));
  Body& body = *hero.body();

  body.set_velocity({5, 0});
  // The zone spans x from -2 to 2 and the hero's right side starts at -3.75, so it has 1.75 m to
  // go and touches at about step 18. The hero then stops at x = -2, astride the edge. The single
  // event goes to the zone; the hero hears nothing.
  auto events = run(20);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(count(events, Kind::ZoneEnter, &zone, &hero), 1);

  body.set_velocity({0, 0});
  EXPECT_TRUE(run(50).empty()) << "staying inside is not a new entry";

  body.set_velocity({5, 0});
  // Sixty steps carry the hero from -2 to 4, wholly past the zone's edge at 2, so the way back
  // below is a true second entry.
  EXPECT_TRUE(run(60).empty()) << "leaving reports nothing";
  EXPECT_GT(hero.position().x, 3.0f) << "a trigger does not stop the body";

  body.set_velocity({-5, 0});
  events = run(40);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(count(events, Kind::ZoneEnter, &zone, &hero), 1);
}

struct ToggleCase {
  const char* name;
  bool toggle_zone;  // else the hero
  // With 0, the object is hidden and shown again before the world steps, so the physics cannot
  // rely on a step to notice the gap.
  int steps_hidden;
};

class PhysicsToggle : public PhysicsWorld, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(PhysicsToggle, ShownAgainInsideAZoneIsANewEntry) {
  Object& zone = make("Coin", {0, 0, 0});
  physics_.add(zone, std::nullopt, box({2, 2}, true));
  Object& hero = make("Hero", {0, 0, 0});
  physics_.add(hero, dynamic(0), box({1, 1}));
  ASSERT_EQ(count(run(10), Kind::ZoneEnter, &zone, &hero), 1);

  Object& toggled = GetParam().toggle_zone ? zone : hero;
  toggled.hide();
  // Hiding either side ends the overlap without an event, unlike a solid contact, which reports
  // its end. With 0 steps this still checks that hiding queued nothing.
  EXPECT_TRUE(run(GetParam().steps_hidden).empty());
  toggled.show();
  const auto events = run(10);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(count(events, Kind::ZoneEnter, &zone, &hero), 1);
}

INSTANTIATE_TEST_SUITE_P(, PhysicsToggle,
                         ::testing::Values(ToggleCase{"ZoneForSomeSteps", true, 5}, ToggleCase{"ZoneBetweenTwoSteps", true, 0},
                                           ToggleCase{"HeroForSomeSteps", false, 5}, ToggleCase{"HeroBetweenTwoSteps", false, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PhysicsWorld, HidingAStandingBodyEndsItsContactsAtOnce) {
  Object& floor = ground();
  Object& hero = make("Hero", {0, 1, 0});
  physics_.add(hero, dynamic(), box({1, 1}));
  // The hero starts exactly at rest height, so the two begin events come without a fall. They must
  // be taken here, or they would mix with the end events below.
  ASSERT_EQ(run(20).size(), 2u);

  hero.hide();
  // The ends are queued by hiding itself, so a listener learns of them even if the world is not
  // stepped again.
  const auto ended = physics_.take_events();  // no step in between
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(count(ended, Kind::ContactEnd, &hero, &floor), 1);
  EXPECT_EQ(count(ended, Kind::ContactEnd, &floor, &hero), 1);

  const float y = hero.position().y;
  EXPECT_TRUE(run(20).empty());
  EXPECT_EQ(hero.position().y, y) << "a hidden body does not move";

  hero.show();
  const auto begun = run(5);
  EXPECT_EQ(count(begun, Kind::ContactBegin, &hero, &floor), 1);
  EXPECT_EQ(count(begun, Kind::ContactBegin, &floor, &hero), 1);
}

TEST_F(PhysicsWorld, BodyUnderAHiddenParentIsDisabledUntilTheParentShows) {
  Object& floor = ground();
  Object& group = make("Group", {0, 0, 0});
  Object& hero = make("Hero", {0, 3, 0}, {1, 1, 1}, &group);
  group.set_own_flag(false);
  group.settle_visibility();
  // The parent is already hidden when the body is added, so the body has to start disabled; no
  // change of visibility comes afterwards to switch it off.
  physics_.add(hero, dynamic(), box({1, 1}));

  EXPECT_TRUE(run(30).empty());
  EXPECT_EQ(hero.position().y, 3.0f);

  group.show();
  EXPECT_EQ(count(run(100), Kind::ContactBegin, &hero, &floor), 1);
  EXPECT_NEAR(hero.position().y, 1.0f, 0.02f);

  // Hiding the parent acts on the child's body as hiding the child would: its contact ends without
  // a step.
  group.hide();
  EXPECT_EQ(count(physics_.take_events(), Kind::ContactEnd, &hero, &floor), 1);
}

TEST_F(PhysicsWorld, TeleportKeepsVelocityAndCountsAsEnteringAZone) {
  Object& zone = make("Hazard", {10, 5, 0});
  physics_.add(zone, std::nullopt, box({2, 2}, true));
  Object& hero = make("Hero", {0, 0, 4});
  physics_.add(hero, dynamic(0), box({1, 1}));
  hero.body()->set_velocity({3, 1});
  run(1);

  hero.set_position({10, 5, 4});
  const auto events = run(3);
  EXPECT_EQ(count(events, Kind::ZoneEnter, &zone, &hero), 1);
  EXPECT_NEAR(hero.body()->velocity().x, 3.0f, 1e-4f);
  EXPECT_NEAR(hero.body()->velocity().y, 1.0f, 1e-4f);
  // Three steps at 3 m/s and 1 m/s from the new place: 10 + 0.18 and 5 + 0.06. A move that reset
  // the velocity or was undone by the body's old place would fail here.
  EXPECT_NEAR(hero.position().x, 10 + 3 * 3 * kStep, 1e-3f);
  EXPECT_NEAR(hero.position().y, 5 + 1 * 3 * kStep, 1e-3f);
  EXPECT_EQ(hero.position().z, 4.0f);
}

TEST_F(PhysicsWorld, MovedFromOneFloorOntoAnotherTheOldContactEndsBeforeTheNewBegins) {
  Object& left = ground();
  Object& right = make("Floor", {100, 0, 0});
  physics_.add(right, std::nullopt, box({40, 1}));
  Object& hero = make("Hero", {0, 1, 0});
  physics_.add(hero, dynamic(), box({1, 1}));
  run(50);

  hero.set_position({100, 1, 0});
  const auto events = run(1);
  // Two ends and two begins, one for each side. Listeners that track the ground they stand on need
  // the ends first: a late end would clear the contact just begun. The order within a pair is left
  // open.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(count(events, Kind::ContactEnd, &hero, &left), 1);
  EXPECT_EQ(count(events, Kind::ContactBegin, &hero, &right), 1);
  EXPECT_EQ(events[0].kind, Kind::ContactEnd);
  EXPECT_EQ(events[1].kind, Kind::ContactEnd);
}

TEST_F(PhysicsWorld, MovingAParentCarriesItsChildsBody) {
  Object& parent = make("Platform", {0, 0, 0});
  Object& child = make("Coin", {1, 0, 0}, {1, 1, 1}, &parent);
  physics_.add(child, std::nullopt, box({1, 1}, true));
  Object& hero = make("Hero", {6, 0, 0});
  physics_.add(hero, dynamic(0), box({1, 1}));
  EXPECT_TRUE(run(2).empty());

  // The coin stands 1 to the right of its parent, so this takes it from x = 1 to 6, right onto the
  // hero. It is the parent that is moved, yet the child's body must follow.
  parent.set_position({5, 0, 0});
  EXPECT_EQ(count(run(3), Kind::ZoneEnter, &child, &hero), 1);
}

TEST_F(PhysicsWorld, BodyUnderAMovingBodyKeepsItsOwnPosition) {
  Object& cart = make("Cart", {0, 0, 0});
  Object& rider = make("Rider", {0, 2, 0}, {1, 1, 1}, &cart);
  // The child first, so that updating in the order of adding would be wrong.
  physics_.add(rider, dynamic(0), box({1, 1}));
  physics_.add(cart, dynamic(0), box({1, 1}));
  // The rider's body has no velocity, so its world position must hold while its parent goes 5 * 10
  // * 0.02 = 1 m. Writing the cart's place after the rider's would drag the rider along by that
  // metre. The boxes lie 1 m apart and never touch.
  cart.body()->set_velocity({5, 0});
  run(10);
  EXPECT_NEAR(cart.position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(rider.position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(rider.position().y, 2.0f, 1e-3f);
}

struct SizeCase {
  const char* name;
  ColliderSpec collider;
  Vec3 scale;
  Vec3 parent_scale;
  // Measured from the object's origin, not the collider's centre, so an offset changes it.
  float rest_height;  // of the object above the floor's top
};

class PhysicsColliderSize : public PhysicsWorld, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PhysicsColliderSize, FollowsTheWorldScale) {
  const SizeCase& c = GetParam();
  ground();
  Object& parent = make("Group", {0, 0, 0}, c.parent_scale);
  // The position is local, so dividing by the parent's scale starts each case at world height 5:
  // under a scale of 2, local 2.5.
  Object& body = make("Crate", {0, 5 / c.parent_scale.y, 0}, c.scale, &parent);
  physics_.add(body, dynamic(), c.collider);
  run(150);
  // The floor's top is at 0.5. For the stretched box, half of its height 2 gives 1, so it rests at
  // 1.5.
  EXPECT_NEAR(body.position().y, 0.5f + c.rest_height, 0.03f);
}

// The offset cases trace as follows: scaled by 2, the offset 0.5 lifts the collider's centre by 1,
// and half its height is 1, so its bottom is level with the origin, 0. Mirrored by -2, the centre
// lies 1 below the origin and the bottom 2 below. The circle takes 0.5 * 3 = 1.5 from the larger
// axis.
INSTANTIATE_TEST_SUITE_P(, PhysicsColliderSize,
                         ::testing::Values(SizeCase{"BoxStretched", box({1, 1}), {1, 2, 1}, {1, 1, 1}, 1.0f},
                                           SizeCase{"BoxMirroredUsesMagnitude", box({1, 1}), {-2, -1, 1}, {1, 1, 1}, 0.5f},
                                           SizeCase{"CircleTakesTheLargerAxis", circle(0.5f), {1, 3, 1}, {1, 1, 1}, 1.5f},
                                           SizeCase{"OffsetScales", box({1, 1}, false, {0, 0.5f}), {1, 2, 1}, {1, 1, 1}, 0.0f},
                                           SizeCase{"OffsetMirrors", box({1, 1}, false, {0, 0.5f}), {1, -2, 1}, {1, 1, 1}, 2.0f},
                                           SizeCase{"ParentScaleCounts", box({1, 1}), {1, 1, 1}, {2, 2, 1}, 1.0f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PhysicsWorld, GrowingOnTheGroundRestsHigher) {
  Object& floor = ground();
  Object& hero = make("Hero", {0, 1, 0});
  physics_.add(hero, dynamic(), box({1, 1}));
  run(20);
  ASSERT_NEAR(hero.position().y, 1.0f, 0.02f);

  // Doubling the height puts the box's bottom at y = 0, half a metre inside the floor; the solver
  // has to push it out to rest at 0.5 + 1.
  hero.set_scale({2, 2, 1});
  // The old collider's contact ends with it; the new one begins at the next step.
  EXPECT_EQ(count(physics_.take_events(), Kind::ContactEnd, &hero, &floor), 1);
  EXPECT_EQ(count(run(100), Kind::ContactBegin, &hero, &floor), 1);
  EXPECT_NEAR(hero.position().y, 1.5f, 0.02f);
}

TEST_F(PhysicsWorld, RescalingIntoAZoneIsAnEntryButRescalingInsideIsNot) {
  Object& zone = make("Coin", {2, 0, 0});
  physics_.add(zone, std::nullopt, box({1, 1}, true));
  Object& hero = make("Hero", {0, 0, 0});
  physics_.add(hero, dynamic(0), box({1, 1}));
  EXPECT_TRUE(run(5).empty());

  // The hero now reaches from -2 to 2, over the zone's near side at 1.5. Before, it ended at 0.5.
  hero.set_scale({4, 1, 1});
  auto events = run(2);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(count(events, Kind::ZoneEnter, &zone, &hero), 1);

  // Both colliders are rebuilt in turn while they overlap: the hero reaches 2.5 and the zone
  // starts at 1.25. Neither rebuild may be taken for leaving and entering again.
  hero.set_scale({5, 1, 1});
  zone.set_scale({1.5f, 1.5f, 1});
  EXPECT_TRUE(run(5).empty()) << "a rebuilt collider did not leave the zone";

  // Shrinking back ends the overlap silently, which makes the next growth a new entry.
  hero.set_scale({1, 1, 1});
  EXPECT_TRUE(run(2).empty());
  hero.set_scale({4, 1, 1});
  events = run(2);
  ASSERT_EQ(events.size(), 1u) << "the rebuilt zone is still a trigger";
  EXPECT_EQ(count(events, Kind::ZoneEnter, &zone, &hero), 1);
}

TEST_F(PhysicsWorld, RescalingKeepsVelocity) {
  Object& hero = make("Hero", {0, 0, 0});
  physics_.add(hero, dynamic(0), circle(0.5f));
  hero.body()->set_velocity({4, -2});
  run(3);
  hero.set_scale({0.5f, 0.5f, 1});
  EXPECT_NEAR(hero.body()->velocity().x, 4.0f, 1e-4f);
  EXPECT_NEAR(hero.body()->velocity().y, -2.0f, 1e-4f);
  run(10);
  // Three steps before the rescale and ten after: 4 * 13 * 0.02 = 1.04, so neither the place nor
  // the speed was lost.
  EXPECT_NEAR(hero.position().x, 4 * 13 * kStep, 1e-3f);
}

TEST_F(PhysicsWorld, KinematicBodyWithSetVelocityEntersAStaticZone) {
  Object& zone = make("Coin", {0, 0, 0});
  physics_.add(zone, std::nullopt, box({1, 1}, true));
  Object& mover = make("Drone", {-3, 0, 0});
  physics_.add(mover, kinematic(), box({1, 1}));
  mover.body()->set_velocity({5, 0});

  auto events = run(60);
  // Sixty steps take the mover from -3 to 3, through the zone and out on the far side, in one
  // call.
  EXPECT_NEAR(mover.position().x, -3 + 5 * 60 * kStep, 1e-3f);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(count(events, Kind::ZoneEnter, &zone, &mover), 1);

  mover.body()->set_velocity({-5, 0});
  events = run(60);
  ASSERT_EQ(events.size(), 1u) << "passing back through is a second entry";
  EXPECT_EQ(count(events, Kind::ZoneEnter, &zone, &mover), 1);

  mover.body()->set_velocity({0, 0});
  mover.set_position({0, 0, 0});
  // Takes the entry made by the teleport, so that the count below sees just the one made by hiding
  // and showing without a step between.
  ASSERT_EQ(run(2).size(), 1u);
  mover.hide();
  mover.show();
  EXPECT_EQ(count(run(2), Kind::ZoneEnter, &zone, &mover), 1);
}

TEST_F(PhysicsWorld, TwoTriggersReportNothing) {
  Object& zone = make("Coin", {0, 0, 0});
  physics_.add(zone, std::nullopt, box({2, 2}, true));
  Object& magnet = make("Magnet", {-3, 0, 0});
  physics_.add(magnet, dynamic(0), box({1, 1}, true));
  magnet.body()->set_velocity({5, 0});
  // The magnet crosses the whole zone, from -3 to 3; the position check below proves that it did
  // pass and the silence is not for want of meeting.
  EXPECT_TRUE(run(60).empty());
  EXPECT_GT(magnet.position().x, 2.0f);
}

TEST_F(PhysicsWorld, BodyWithoutColliderAndColliderWithoutBody) {
  Object& post = make("Post", {0, 4, 0});
  physics_.add(post, std::nullopt, box({1, 1}));
  Object& ghost = make("Ghost", {0, 4, 0});
  physics_.add(ghost, dynamic(), std::nullopt);
  Object& prop = make("Prop", {0, 0, 0});

  ASSERT_TRUE(physics_.has_body(post));
  ASSERT_TRUE(physics_.has_body(ghost));
  EXPECT_FALSE(physics_.has_body(prop));
  ASSERT_NE(ghost.body(), nullptr);

  // The ghost starts in the very place of the solid post, so any fixture on it would report a
  // contact.
  EXPECT_TRUE(run(20).empty()) << "a body without fixtures touches nothing";
  EXPECT_EQ(post.position().y, 4.0f) << "a collider without a body spec is static";
  EXPECT_LT(ghost.body()->velocity().y, -1.0f);
  EXPECT_LT(ghost.position().y, 4.0f);

  ghost.body()->set_velocity({2, 0});
  EXPECT_EQ(ghost.body()->velocity().x, 2.0f);
  // With no collider to rebuild, a rescale must leave the body as it is.
  ghost.set_scale({3, 3, 1});
  EXPECT_EQ(ghost.body()->velocity().x, 2.0f);

  // Changes to an object without a body are not the physics' business.
  prop.set_position({1, 1, 1});
  prop.set_scale({2, 2, 2});
  prop.hide();
  run(1);
}

// A value Box2D cannot take (it asserts on a NaN position; a huge collider overflows its mass into
// one) is refused before it gets there: the body keeps its state and the refusal is reported once.
TEST_F(PhysicsWorld, ValuesOutsideTheWorldNeverReachBox2D) {
  ground();
  Object& hero = make("Hero", {0, 3, 0});
  physics_.add(hero, dynamic(), box({1, 1}));
  run(100);
  ASSERT_NEAR(hero.position().y, 1.0f, 0.02f);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();

  hero.set_position({nan, 5, 0});
  hero.set_position({inf, 5, 0});
  run(1);
  ASSERT_EQ(reports_.size(), 1u) << "one report for a run of refusals";
  // Searching backwards from position 0 can match at the start alone, so this checks the prefix
  // and leaves the rest of the message free. The values are those of the first refusal.
  EXPECT_EQ(reports_[0].rfind("physics: \"Hero\" cannot be moved to [nan, 5, 0]: a position must be finite and at most "
                              "1000000 in size",
                              0),
            0u)
      << reports_[0];
  EXPECT_NEAR(hero.position().y, 1.0f, 0.02f) << "the body stayed where it was, and the object follows it";
  // Also refused, but no good position has come since the first refusal, so it adds no report.
  hero.set_position({2e6f, 5, 0});
  EXPECT_EQ(reports_.size(), 1u);
  // The limit itself is accepted, which ends the run of refusals; the refusal two lines down is
  // then reported anew.
  hero.set_position({1e6f, 1, 0});
  hero.set_position({0, 1, 0});
  hero.set_position({0, -1e7f, 0});
  EXPECT_EQ(reports_.size(), 2u) << "a good value ends the run of refusals";
  run(50);
  EXPECT_NEAR(hero.position().y, 1.0f, 0.02f);

  // All four are refused but make one report, with the first scale; stepping in between does not
  // end the run. The last position was refused as well, yet this report still comes, so a refused
  // move does not silence a refused scale.
  for (const Vec3 scale : {Vec3{1e30f, 1e30f, 1}, Vec3{inf, 1, 1}, Vec3{nan, nan, 1}, Vec3{1, 3e6f, 1}}) {
    hero.set_scale(scale);
    run(20);
    EXPECT_NEAR(hero.position().y, 1.0f, 0.02f) << "the collider kept its size";
  }
  ASSERT_EQ(reports_.size(), 3u);
  EXPECT_EQ(reports_[2].rfind("physics: the collider of \"Hero\" cannot take the world scale [1e+30, 1e+30, 1]", 0), 0u)
      << reports_[2];
  hero.set_scale({2, 2, 1});
  run(50);
  EXPECT_NEAR(hero.position().y, 1.5f, 0.02f) << "a scale in range rebuilds the collider again";

  hero.body()->set_velocity({3, 0});
  // Each refusal must leave the whole velocity alone, including x when y is the bad part, as in
  // the second value.
  for (const Vec2 v : {Vec2{nan, 0}, Vec2{0, -inf}, Vec2{2e6f, 0}}) {
    hero.body()->set_velocity(v);
    EXPECT_EQ(hero.body()->velocity().x, 3.0f);
  }
  ASSERT_EQ(reports_.size(), 4u);
  EXPECT_EQ(reports_[3].rfind("physics: \"Hero\" cannot be given the velocity [nan, 0]", 0), 0u) << reports_[3];
  run(10);
  EXPECT_TRUE(std::isfinite(hero.position().x) && std::isfinite(hero.position().y));
}

struct DegenerateCase {
  const char* name;
  Vec3 scale;
};

class PhysicsDegenerate : public PhysicsWorld, public ::testing::WithParamInterface<DegenerateCase> {};

// Takes each kind of body and collider into a degenerate scale and out of it, by adding and by
// rescaling. Where the bodies end up is left open; their positions must merely stay finite.
TEST_P(PhysicsDegenerate, ScaleDoesNotBreakTheWorld) {
  const Vec3 s = GetParam().scale;
  ground();
  std::vector<Object*> all;
  const auto add = [&](const char* name, std::optional<BodySpec> b, ColliderSpec c, Vec3 scale) {
    Object& o = make(name, {0, 2, 0}, scale);
    physics_.add(o, b, c);
    all.push_back(&o);
  };
  add("Crate", dynamic(), box({1, 1}), s);
  add("Ball", dynamic(), circle(0.5f), s);
  add("Coin", std::nullopt, box({1, 1}, true), s);
  add("Lift", kinematic(), box({1, 1}, false, {0.5f, 0.5f}), s);
  // The one object added at a normal scale, so that the first rescale takes it into the degenerate
  // one. It must stay last in the list, since the loop below picks it out by that.
  add("Grown", dynamic(), box({1, 1}), {1, 1, 1});

  run(10);
  // Swaps the two groups: the objects added with the degenerate scale return to normal, and the
  // last goes the other way.
  for (Object* o : all) o->set_scale(all.back() == o ? s : Vec3{1, 1, 1});
  run(10);
  for (Object* o : all) o->set_scale(s);
  run(10);
  for (Object* o : all) {
    EXPECT_TRUE(std::isfinite(o->position().x) && std::isfinite(o->position().y)) << o->name();
  }
}

INSTANTIATE_TEST_SUITE_P(, PhysicsDegenerate,
                         ::testing::Values(DegenerateCase{"Zero", {0, 0, 0}}, DegenerateCase{"FlatOnX", {0, 1, 1}},
                                           DegenerateCase{"NegativeAndZero", {-3, 0, 1}},
                                           DegenerateCase{"Tiny", {1e-7f, -1e-7f, 1}}, DegenerateCase{"Huge", {1e30f, -1e30f, 1}},
                                           DegenerateCase{"Infinite", {std::numeric_limits<float>::infinity(), 1, 1}},
                                           DegenerateCase{"NotANumber", {std::numeric_limits<float>::quiet_NaN(), 1, 1}}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace boingy

namespace boingy {
namespace {

// A ledge under a lip: a thin box whose top stops 2 cm under the top of the wide one beside it, as
// a slab's untagged side stops under its ground. A square box set down on the ledge and pushed
// into the lip stands there for good; one with its corners cut deeper than the lip rides up onto
// the top and runs on.
class PhysicsLedge : public PhysicsWorld, public ::testing::WithParamInterface<float> {};

// The ledge spans x from 0 to 0.05 with its top at 0.48; the wide box begins at 0.05 with its top
// at 0.5. The lip is thus 0.02 high, and a bevel of 0.03 reaches above it.
TEST_P(PhysicsLedge, ABoxPushedIntoALowLipClimbsItOnlyWithItsCornersCut) {
  Object& ledge = make("Ledge", {0.025f, 0.24f, 0});
  physics_.add(ledge, std::nullopt, box({0.05f, 0.48f}));
  Object& top = make("Top", {1.05f, 0.25f, 0});
  physics_.add(top, std::nullopt, box({2, 0.5f}));
  const float bevel = GetParam();
  int held = 0;
  // Whether a box catches depends on where it comes down, so eight places are tried, 5 mm apart.
  for (int i = 0; i < 8; ++i) {
    // His right side over the ledge, 1 cm to 4.5 cm in; his bottom in the ledge's contact skin.
    const float x = 0.01f + 0.005f * static_cast<float>(i) - 0.4f;
    Object& hero = make("Hero" + std::to_string(i), {x, 0.4f + 0.495f, 0});
    ColliderSpec square = box({0.8f, 0.8f});
    // Without friction, just the shape of the corners decides whether he climbs.
    square.friction = 0;
    square.bevel = bevel;
    physics_.add(hero, dynamic(), square);
    for (int step = 0; step < 50; ++step) {
      // The push is renewed each step because the lip takes the sideways speed away. The vertical
      // speed is handed back unchanged, so falling and climbing stay with the physics.
      hero.body()->set_velocity({3, hero.body()->velocity().y});
      run(1);
    }
    // A free run of 50 steps at 3 m/s covers 3 m, well past x = 1; a box held at the lip stays
    // near -0.35, with its right side at 0.05.
    if (hero.position().x < 1) ++held;
    // Clears the spot, since the next hero is set down in almost the same place.
    hero.hide();
    physics_.visibility_changed(hero);
  }
  if (bevel == 0) {
    // Shows that the set-up does catch a square box; without this, none held in the bevelled case
    // would prove nothing.
    EXPECT_GT(held, 0) << "a square box should stand on the ledge against the lip";
  } else {
    EXPECT_EQ(held, 0) << "held at the lip in " << held << " of 8 places";
  }
}

INSTANTIATE_TEST_SUITE_P(, PhysicsLedge, ::testing::Values(0.0f, 0.03f));

}  // namespace
}  // namespace boingy
