// The cost of a whole frame of a running course against the bare physics it is built on.
//
// BM_SceneFrames: one hero (controller, body, ground) and 300 trigger zones (coins, finish zones
// and artefacts), loaded from a generated scene file and run for 1000 frames of 0.02 s with every
// component. BM_BareWorld: a Box2D world with the same bodies, the hero's velocity set before each
// step as the controller sets it, stepped 1000 times. BM_FrameOverBare runs both in each
// iteration and reports their ratio; the goal is at most 1.5.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;
using boingy::Vec2;
using boingy::bench::kFrames, boingy::bench::kFrameTime, boingy::bench::kVelocityIterations, boingy::bench::kPositionIterations;
using nlohmann::json;

constexpr int kZones = 300;
constexpr float kRunSpeed = 3;

struct Box {
  Vec2 position;
  Vec2 size;
};

enum class ZoneKind { Coin, Finish, Artefact };

struct Zone {
  Box box;
  ZoneKind kind;
};

// Where everything sits, shared by the scene file and the bare world so both hold the same bodies.
// The hero covers about 60 m in 1000 frames; the zones stand 1 m apart over 300 m, so he meets the
// first fifth of them, as he would on one floor of a longer course.
struct Layout {
  Box hero{{0, 0}, {0.8f, 0.8f}};
  Box ground{{150, -0.9f}, {320, 1}};
  std::vector<Zone> zones;

  Layout() {
    for (int i = 0; i < kZones; ++i) {
      const float x = 2.0f + static_cast<float>(i);
      if (i % 10 == 9) {
        zones.push_back({{{x, 1}, {0.5f, 3}}, ZoneKind::Finish});
      } else if (i % 10 == 4) {
        zones.push_back({{{x, 0}, {0.5f, 0.5f}}, ZoneKind::Artefact});
      } else {
        zones.push_back({{{x, 0}, {0.4f, 0.4f}}, ZoneKind::Coin});
      }
    }
  }
};

json at(Vec2 p) {
  return json::array({p.x, p.y});
}
json size(Vec2 s) {
  return json::array({s.x, s.y});
}

json hero_object(const Layout& layout, json& others) {
  json fields = {{"rb", "Boingy"}};
  for (const char* row : {"a", "b"}) {
    for (int level = 1; level <= 6; ++level) {
      std::string name = "i";
      name += std::to_string(level);
      name += row;
      fields[name] = name;
      others.push_back({{"name", name}, {"shown", level == 1}});
    }
  }
  const std::pair<const char*, const char*> buttons[] = {{"plus", "PlusSpeed"},     {"plus2", "PlusJump"},
                                                         {"minus2", "minusJump"},   {"minus", "MinusSpeed"},
                                                         {"BuyButton", "BuySpeed"}, {"BuyButton2", "BuyJump"}};
  for (const auto& [field, op] : buttons) {
    std::string binding = "Boingy.BoingeyControlls.";
    binding += op;
    fields[field] = field;
    others.push_back({{"name", field}, {"button", binding}});
  }
  return {{"name", "Boingy"},
          {"position", at(layout.hero.position)},
          {"body", {{"type", "dynamic"}}},
          {"collider", {{"box", size(layout.hero.size)}}},
          {"components", json::array({{{"type", "BoingeyControlls"}, {"fields", fields}}})}};
}

json zone_object(const Zone& zone, int index) {
  const std::string name = "Zone" + std::to_string(index);
  json component;
  switch (zone.kind) {
    case ZoneKind::Coin: component = {{"type", "CoinCollect"}, {"fields", {{"Coin", name}}}}; break;
    case ZoneKind::Finish: component = {{"type", "Trigger" + std::to_string(index / 10 % 8 + 2)}}; break;
    case ZoneKind::Artefact:
      component = {{"type", index % 20 == 4 ? "JumpingArtefact" : "SpeedArtefact"}, {"fields", {{"thisa", name}}}};
      break;
  }
  return {{"name", name},
          {"position", at(zone.box.position)},
          {"collider", {{"box", size(zone.box.size)}, {"trigger", true}}},
          {"components", json::array({component})}};
}

// "MainCamera" is a bare object: the zones' messages are delivered and handled by nobody, so the
// figure is the runner's and the engine's, not the progress keeper's.
json scene_json(const Layout& layout) {
  json objects = json::array();
  objects.push_back({{"name", "MainCamera"}});
  json others = json::array();
  objects.push_back(hero_object(layout, others));
  for (json& o : others) objects.push_back(std::move(o));
  objects.push_back({{"name", "Floor"},
                     {"tag", "Ground"},
                     {"position", at(layout.ground.position)},
                     {"collider", {{"box", size(layout.ground.size)}}}});
  for (std::size_t i = 0; i < layout.zones.size(); ++i) objects.push_back(zone_object(layout.zones[i], static_cast<int>(i)));
  return {{"objects", objects}};
}

// The generated scene file, written once to a private temporary folder.
class SceneFile {
 public:
  SceneFile() { std::ofstream(path()) << scene_json(Layout{}).dump(); }
  fs::path path() const { return dir_.path() / "course.json"; }

 private:
  boingy::bench::TempDir dir_;
};

// The game's services with an in-memory store.
struct Game : boingy::bench::Game {
  boingy::MemoryStore store;
  std::unique_ptr<boingy::Scene> load(const SceneFile& file) { return boingy::bench::Game::load(store, file.path()); }
};

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct SceneRun {
  double seconds = 0;
  // Coins and artefacts the hero took: shows that he ran through the course.
  int zones_taken = 0;
  // Errors the game reported: a miswired bench scene would measure error handling, not frames.
  bool clean = true;
};

SceneRun time_scene(Game& game, const SceneFile& file) {
  auto scene = game.load(file);
  const auto start = Clock::now();
  for (int i = 0; i < kFrames; ++i) scene->run_frame(kFrameTime);
  SceneRun run{seconds_since(start)};
  for (const auto& object : scene->objects()) {
    if (object->name().starts_with("Zone") && !object->shown()) ++run.zones_taken;
  }
  run.clean = game.log.take().empty();
  return run;
}

b2Body* add_box(b2World& world, const Box& box, b2BodyType type, bool sensor) {
  b2BodyDef def;
  def.type = type;
  def.position.Set(box.position.x, box.position.y);
  def.fixedRotation = true;
  def.allowSleep = false;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape shape;
  shape.SetAsBox(box.size.x / 2, box.size.y / 2);
  b2FixtureDef fixture;
  fixture.shape = &shape;
  fixture.density = 1;
  fixture.friction = 0.2f;
  fixture.isSensor = sensor;
  body->CreateFixture(&fixture);
  return body;
}

double time_bare_world(const Layout& layout) {
  b2World world({0, -9.81f});
  b2Body* hero = add_box(world, layout.hero, b2_dynamicBody, false);
  add_box(world, layout.ground, b2_staticBody, false);
  for (const Zone& zone : layout.zones) add_box(world, zone.box, b2_staticBody, true);
  const auto start = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    hero->SetLinearVelocity({kRunSpeed, hero->GetLinearVelocity().y});
    hero->SetAwake(true);
    world.Step(static_cast<float>(kFrameTime), kVelocityIterations, kPositionIterations);
  }
  const double elapsed = seconds_since(start);
  benchmark::DoNotOptimize(hero->GetPosition());
  return elapsed;
}

void BM_SceneFrames(benchmark::State& state) {
  SceneFile file;
  Game game;
  int taken = 0;
  for (auto _ : state) {
    const SceneRun run = time_scene(game, file);
    if (!run.clean) {
      state.SkipWithError("the bench scene reported errors");
      break;
    }
    taken = run.zones_taken;
    state.SetIterationTime(run.seconds);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["zones_taken"] = taken;
}

void BM_BareWorld(benchmark::State& state) {
  const Layout layout;
  for (auto _ : state) state.SetIterationTime(time_bare_world(layout));
  state.SetItemsProcessed(state.iterations() * kFrames);
}

// Both in turn in every iteration, so drifts of the machine touch both alike.
void BM_FrameOverBare(benchmark::State& state) {
  SceneFile file;
  Game game;
  const Layout layout;
  double frames = 0, bare = 0;
  for (auto _ : state) {
    const SceneRun run = time_scene(game, file);
    if (!run.clean) {
      state.SkipWithError("the bench scene reported errors");
      break;
    }
    frames += run.seconds;
    bare += time_bare_world(layout);
    state.SetIterationTime(run.seconds);
  }
  if (bare > 0) state.counters["ratio"] = frames / bare;
}

BENCHMARK(BM_SceneFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWorld)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOverBare)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
