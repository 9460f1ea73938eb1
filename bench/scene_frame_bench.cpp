// A frame of the shipped scene, headless, against the bare Box2D world of the same bodies.
//
// The scene (assets/scenes/main.json, read at run time) is loaded with every game component
// registered as the app registers them and an in-memory store; one frame runs (the components
// start), the shown button bound to StartGame is pressed when there is one, and then kFrames
// frames of 0.02 s are timed: every component, the physics and the zone and contact callbacks.
// The hero is not steered (he never jumps): he runs as his controller makes him until the course
// stops him, and the player presses OK on the result screen and Play on the start screen whenever
// they are shown, so the run goes on.
//
// The bare world is built from the same scene file: every object that has a body or a collider
// gets the same Box2D body and fixture the engine gives it (type, gravity scale, fixed rotation,
// no sleeping, box (its corners cut by its bevel) or circle with its offset sized by the object's
// world scale, density 1, the collider's friction, sensor for a trigger), at the loaded object's world position, enabled as
// the object is shown. It then does what the scene's physics did, frame by frame, as recorded
// from an earlier, untimed run of the same scene (the run is deterministic, and the timed run is
// checked to end where the recorded one did): before each step every moving body gets the
// horizontal velocity its scene counterpart had (the controller's running speed); a body the
// game enabled, disabled (a coin taken, a menu closed) or put back (the hero sent to the start)
// is changed the same way at the same frame; and the world steps as often as the scene's did. No
// contact listener, no components.
//
// BM_ShippedFrames, BM_ShippedBareWorld: each alone. BM_ShippedFrameOverBare runs both in every
// iteration and reports their ratio; the goal is at most 1.5.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "physics/physics.h"
#include "scene/body.h"

namespace {

namespace fs = std::filesystem;
using namespace boingy;
using bench::kFrames, bench::kFrameTime, bench::kVelocityIterations, bench::kPositionIterations;
using nlohmann::json;

constexpr float kMinExtent = 0.001f;
// A body this far from where its velocity would have taken it in a frame was put there.
constexpr float kJump = 1;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

float extent(float v) {
  const float a = std::fabs(v);
  return std::isfinite(a) && a > kMinExtent ? a : kMinExtent;
}

Vec2 pair_of(const json& v, Vec2 fallback) {
  if (!v.is_array() || v.size() < 2) return fallback;
  return {v[0].get<float>(), v[1].get<float>()};
}

Vec2 velocity_of(const Object& object) {
  return object.body() != nullptr ? object.body()->velocity() : Vec2{};
}

// What the scene's physics did, frame by frame, for the bare world to do the same.
struct Recording {
  // A change the game made to a body, applied before that frame's steps.
  struct Change {
    enum class Kind { Enable, Disable, Move };
    std::size_t frame;
    std::size_t body;  // in the bare world's order of all bodies
    Kind kind;
    Vec2 to;  // Move
  };
  // Physics steps the scene ran in each frame (none while the time scale is 0).
  std::vector<int> steps;
  // For each moving body (in the bare world's order of moving bodies), its velocity before each
  // frame's steps.
  std::vector<std::vector<Vec2>> velocities;
  std::vector<Change> changes;  // in frame order
  Vec3 hero_end{};              // where the hero was after the last frame
  float hero_run = 0;           // metres he moved over the timed frames, leaving out the times he was put back
  int hero_sent_back = 0;
};

// The bare Box2D world of a loaded scene.
class BareWorld {
 public:
  BareWorld(const fs::path& file, const Scene& scene) {
    std::ifstream in(file);
    const json root = json::parse(in);
    Vec2 gravity{0, -9.81f};
    if (auto physics = root.find("physics"); physics != root.end()) gravity = pair_of(physics->value("gravity", json()), gravity);
    world_ = std::make_unique<b2World>(b2Vec2{gravity.x, gravity.y});
    std::size_t index = 0;
    for (const json& node : root.at("objects")) add(node, scene, index);
  }

  // The scene's objects that have bodies, and those of them that move, in the bare world's orders.
  const std::vector<const Object*>& objects() const { return objects_; }
  const std::vector<std::size_t>& moving() const { return moving_; }
  Vec2 position(const Object& object) const {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      if (objects_[i] == &object) return {bodies_[i]->GetPosition().x, bodies_[i]->GetPosition().y};
    }
    return {};
  }

  // Does what the recording says; returns the seconds taken.
  double replay(const Recording& r, std::size_t from, std::size_t to) {
    const auto start = Clock::now();
    std::size_t next = 0;
    while (next < r.changes.size() && r.changes[next].frame < from) ++next;
    for (std::size_t frame = from; frame < to; ++frame) {
      for (; next < r.changes.size() && r.changes[next].frame == frame; ++next) apply(r.changes[next]);
      for (int s = 0; s < r.steps[frame]; ++s) {
        for (std::size_t i = 0; i < moving_.size(); ++i) {
          b2Body* body = bodies_[moving_[i]];
          body->SetLinearVelocity({r.velocities[i][frame].x, body->GetLinearVelocity().y});
          body->SetAwake(true);
        }
        world_->Step(static_cast<float>(kFrameTime), kVelocityIterations, kPositionIterations);
      }
    }
    const double elapsed = seconds_since(start);
    for (std::size_t i : moving_) benchmark::DoNotOptimize(bodies_[i]->GetPosition());
    return elapsed;
  }

  // The changes the recording makes before frame `frame`.
  void apply_changes(const Recording& r, std::size_t frame) {
    for (const Recording::Change& c : r.changes) {
      if (c.frame == frame) apply(c);
    }
  }

 private:
  void apply(const Recording::Change& c) {
    b2Body* body = bodies_[c.body];
    switch (c.kind) {
      case Recording::Change::Kind::Enable:
        body->SetEnabled(true);
        body->SetAwake(true);
        break;
      case Recording::Change::Kind::Disable: body->SetEnabled(false); break;
      case Recording::Change::Kind::Move:
        body->SetTransform({c.to.x, c.to.y}, 0);
        body->SetAwake(true);
        break;
    }
  }

  // Walks the file's objects in the loader's order (depth-first), which is the scene's order.
  void add(const json& node, const Scene& scene, std::size_t& index) {
    const Object& object = *scene.objects().at(index++);
    const auto body = node.find("body");
    const auto collider = node.find("collider");
    if (body != node.end() || collider != node.end())
      make_body(object, body != node.end() ? &*body : nullptr, collider != node.end() ? &*collider : nullptr);
    if (auto children = node.find("children"); children != node.end()) {
      for (const json& child : *children) add(child, scene, index);
    }
  }

  // The specs as the loader reads them from a valid file, the engine's defaults for keys left out.
  static BodySpec body_spec(const json* body) {
    BodySpec spec;
    if (body == nullptr) return spec;
    const std::string type = body->value("type", "static");
    if (type == "dynamic") spec.type = BodyType::Dynamic;
    if (type == "kinematic") spec.type = BodyType::Kinematic;
    spec.gravity_scale = body->value("gravityScale", spec.gravity_scale);
    return spec;
  }
  static ColliderSpec collider_spec(const json& c) {
    ColliderSpec spec;
    if (c.contains("circle")) {
      spec.shape = ColliderSpec::Shape::Circle;
      spec.radius = c.at("circle").get<float>();
    } else {
      spec.size = pair_of(c.at("box"), spec.size);
    }
    spec.offset = pair_of(c.value("offset", json()), spec.offset);
    spec.friction = c.value("friction", spec.friction);
    spec.bevel = c.value("bevel", spec.bevel);
    spec.trigger = c.value("trigger", spec.trigger);
    return spec;
  }

  void make_body(const Object& object, const json* body, const json* collider) {
    const BodySpec spec = body_spec(body);
    b2BodyDef def;
    def.type = spec.type == BodyType::Dynamic     ? b2_dynamicBody
               : spec.type == BodyType::Kinematic ? b2_kinematicBody
                                                  : b2_staticBody;
    def.gravityScale = spec.gravity_scale;
    const Vec3 p = object.position();
    def.position.Set(p.x, p.y);
    def.fixedRotation = true;
    def.allowSleep = false;
    def.enabled = object.visible();
    b2Body* b = world_->CreateBody(&def);
    if (collider != nullptr) {
      const ColliderSpec c = collider_spec(*collider);
      const Vec3 s = object.world_scale();
      const b2Vec2 at{c.offset.x * s.x, c.offset.y * s.y};
      b2PolygonShape box;
      b2CircleShape circle;
      b2FixtureDef fixture;
      if (c.shape == ColliderSpec::Shape::Circle) {
        circle.m_radius = extent(c.radius * std::max(std::fabs(s.x), std::fabs(s.y)));
        circle.m_p = at;
        fixture.shape = &circle;
      } else {
        const float hx = extent(c.size.x * s.x / 2), hy = extent(c.size.y * s.y / 2);
        const float cut = std::min(c.bevel * std::min(std::fabs(s.x), std::fabs(s.y)), 0.9f * std::min(hx, hy));
        if (cut > b2_linearSlop) {
          const b2Vec2 corners[8] = {{-hx + cut, -hy}, {hx - cut, -hy}, {hx, -hy + cut}, {hx, hy - cut},
                                     {hx - cut, hy},   {-hx + cut, hy}, {-hx, hy - cut}, {-hx, -hy + cut}};
          b2Vec2 placed[8];
          for (int i = 0; i < 8; ++i) placed[i] = corners[i] + at;
          box.Set(placed, 8);
        } else {
          box.SetAsBox(hx, hy, at, 0);
        }
        fixture.shape = &box;
      }
      fixture.density = 1;
      fixture.friction = c.friction;
      fixture.restitution = 0;
      fixture.isSensor = c.trigger;
      b->CreateFixture(&fixture);
    } else if (def.type == b2_dynamicBody) {
      b2MassData mass;
      mass.mass = 1;
      mass.center.SetZero();
      mass.I = 0;
      b->SetMassData(&mass);
    }

    if (def.type != b2_staticBody) moving_.push_back(bodies_.size());
    bodies_.push_back(b);
    objects_.push_back(&object);
  }

  std::unique_ptr<b2World> world_;
  std::vector<b2Body*> bodies_;
  std::vector<const Object*> objects_;
  std::vector<std::size_t> moving_;
};

// One run of the shipped scene, with its bare world made before its first frame.
class ShippedRun {
 public:
  ShippedRun() : scene_(game_.load(store_)), bare_(bench::scene_path(), *scene_) {}

  // The untimed first frame, mirrored in the bare world, and the press of StartGame.
  void begin(Recording* record) {
    hero_ = scene_->find("Boingy");
    if (record != nullptr) start_recording(*record);
    frame(0, record);
    if (record == nullptr) bare_.replay(*recording_, 0, 1);
    if (Object* start = bench::button_calling(*scene_, "StartGame")) pressed_start_ = scene_->press(*start);
    for (const auto& object : scene_->objects()) {
      const std::vector<Binding>* bindings = scene_->button(*object);
      if (bindings == nullptr) continue;
      for (const Binding& b : *bindings) {
        const std::string_view type = b.component->type().name();
        if ((type == "PauseNow" && b.operation->name == "StartGame") || (type == "PlayNext" && b.operation->name == "Onclick")) {
          player_buttons_.push_back(object.get());
          break;
        }
      }
    }
  }

  // The kFrames timed frames; with `record`, what they did is recorded instead (untimed).
  double run(Recording* record) {
    const auto start = Clock::now();
    for (std::size_t i = 1; i <= kFrames; ++i) {
      // The player presses OK on a result screen and Play on the start screen whenever shown.
      for (Object* button : player_buttons_) {
        if (button->visible() && scene_->press(*button)) ++presses_;
      }
      frame(i, record);
    }
    const double elapsed = seconds_since(start);
    errors_ = bench::take_errors(game_.log);
    if (record != nullptr) record->hero_end = hero_position();
    return elapsed;
  }

  // The bare world doing the timed frames of `recording`.
  // Then, untimed, what the last frame changed, so that the bodies end where the scene's did.
  double replay_bare(const Recording& recording) {
    const double elapsed = bare_.replay(recording, 1, kFrames + 1);
    bare_.apply_changes(recording, kFrames + 1);
    return elapsed;
  }
  void use(const Recording& recording) { recording_ = &recording; }

  Vec3 hero_position() const { return hero_ != nullptr ? hero_->position() : Vec3{}; }
  void report(benchmark::State& state, const Recording& r) const {
    state.counters["objects"] = static_cast<double>(scene_->objects().size());
    state.counters["bodies"] = static_cast<double>(bare_.objects().size());
    state.counters["errors_per_frame"] = static_cast<double>(errors_) / kFrames;
    state.counters["pressed_start"] = pressed_start_ ? 1 : 0;
    state.counters["player_presses"] = presses_;
    state.counters["hero_run_m"] = r.hero_run;
    state.counters["hero_sent_back"] = r.hero_sent_back;
    state.counters["body_changes"] = static_cast<double>(r.changes.size());
  }
  // How far the bare world's hero ended from the scene's: both worlds did the same.
  double bare_hero_offset(const Recording& r) const {
    if (hero_ == nullptr) return 0;
    const Vec2 bare = bare_.position(*hero_);
    return std::hypot(bare.x - r.hero_end.x, bare.y - r.hero_end.y);
  }

 private:
  // Steps the scene's fixed-step loop takes in a frame of kFrameTime at the current time scale.
  int steps_of_next_frame() {
    accumulator_ += kFrameTime * scene_->time_scale();
    int steps = 0;
    while (accumulator_ + 1e-9 >= Scene::kFixedStep) {
      accumulator_ -= Scene::kFixedStep;
      ++steps;
    }
    return steps;
  }

  void start_recording(Recording& r) {
    r.steps.assign(kFrames + 1, 0);
    r.velocities.assign(bare_.moving().size(), std::vector<Vec2>(kFrames + 1));
    r.changes.clear();
    shown_.clear();
    at_.clear();
    for (const Object* o : bare_.objects()) {
      shown_.push_back(o->visible());
      at_.push_back(o->position());
    }
  }

  void frame(std::size_t i, Recording* r) {
    if (r == nullptr) {
      scene_->run_frame(kFrameTime);
      return;
    }
    // What the presses before this frame changed, and what the frame changed: each applied before
    // the steps of the frame that first sees it.
    note_changes(*r, i, 0);
    // The controllers set their velocities after the steps, for the next frame's.
    const std::vector<std::size_t>& moving = bare_.moving();
    for (std::size_t m = 0; m < moving.size(); ++m) r->velocities[m][i] = velocity_of(*bare_.objects()[moving[m]]);
    r->steps[i] = steps_of_next_frame();
    scene_->run_frame(kFrameTime);
    note_changes(*r, i + 1, static_cast<float>(r->steps[i] * Scene::kFixedStep));
  }

  // Compares every body's object with what it was, `t` seconds of stepping ago.
  void note_changes(Recording& r, std::size_t frame, float t) {
    using Kind = Recording::Change::Kind;
    for (std::size_t b = 0; b < bare_.objects().size(); ++b) {
      const Object& o = *bare_.objects()[b];
      if (o.visible() != shown_[b]) {
        shown_[b] = o.visible();
        r.changes.push_back({frame, b, shown_[b] ? Kind::Enable : Kind::Disable, {}});
      }
      const Vec3 now = o.position();
      const Vec3 was = at_[b];
      at_[b] = now;
      const Vec2 v = velocity_of(o);
      const bool timed = frame > 1;
      if (std::hypot(now.x - (was.x + v.x * t), now.y - (was.y + v.y * t)) > kJump) {
        r.changes.push_back({frame, b, Kind::Move, {now.x, now.y}});
        if (&o == hero_ && timed) ++r.hero_sent_back;
      } else if (&o == hero_ && timed) {
        r.hero_run += std::hypot(now.x - was.x, now.y - was.y);
      }
    }
  }

  bench::Game game_;
  MemoryStore store_;
  std::unique_ptr<Scene> scene_;
  BareWorld bare_;
  const Recording* recording_ = nullptr;
  std::vector<Object*> player_buttons_;
  const Object* hero_ = nullptr;
  bool pressed_start_ = false;
  int presses_ = 0;
  std::size_t errors_ = 0;
  double accumulator_ = 0;
  // While recording: each body's last shown flag and position.
  std::vector<bool> shown_;
  std::vector<Vec3> at_;
};

// What one untimed run of the scene did.
struct Recorded {
  Recording recording;
  Recorded() {
    ShippedRun run;
    run.begin(&recording);
    run.run(&recording);
  }
};

// A fresh run of the same scene, ready for its timed frames; false when it does not end where
// the recorded run ended (the recording would not fit it).
bool same_as_recorded(benchmark::State& state, ShippedRun& run, const Recording& r) {
  const Vec3 end = run.hero_position();
  if (end.x != r.hero_end.x || end.y != r.hero_end.y) {
    state.SkipWithError("the scene did not run as it did when recorded");
    return false;
  }
  return true;
}

void BM_ShippedFrames(benchmark::State& state) {
  const Recorded recorded;
  std::unique_ptr<ShippedRun> last;
  for (auto _ : state) {
    last = std::make_unique<ShippedRun>();
    last->use(recorded.recording);
    last->begin(nullptr);
    state.SetIterationTime(last->run(nullptr));
    if (!same_as_recorded(state, *last, recorded.recording)) return;
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  last->report(state, recorded.recording);
}

void BM_ShippedBareWorld(benchmark::State& state) {
  const Recorded recorded;
  for (auto _ : state) {
    ShippedRun fresh;
    fresh.use(recorded.recording);
    fresh.begin(nullptr);
    state.SetIterationTime(fresh.replay_bare(recorded.recording));
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

// Both in turn in every iteration, so drifts of the machine touch both alike.
void BM_ShippedFrameOverBare(benchmark::State& state) {
  const Recorded recorded;
  double frames = 0, bare = 0;
  std::unique_ptr<ShippedRun> last;
  for (auto _ : state) {
    last = std::make_unique<ShippedRun>();
    last->use(recorded.recording);
    last->begin(nullptr);
    const double f = last->run(nullptr);
    if (!same_as_recorded(state, *last, recorded.recording)) return;
    const double b = last->replay_bare(recorded.recording);
    frames += f;
    bare += b;
    state.SetIterationTime(f);
  }
  const double n = static_cast<double>(state.iterations()) * kFrames;
  state.counters["frame_us"] = frames / n * 1e6;
  state.counters["bare_us"] = bare / n * 1e6;
  if (bare > 0) state.counters["ratio"] = frames / bare;
  last->report(state, recorded.recording);
  state.counters["bare_hero_off_m"] = last->bare_hero_offset(recorded.recording);
}

BENCHMARK(BM_ShippedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShippedBareWorld)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShippedFrameOverBare)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
