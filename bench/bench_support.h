// What the benchmarks of the shipped scene share: the scene's path, a private temporary folder,
// the game's services for a headless scene and the scene walks they all make.
#pragma once

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/game_components.h"
#include "engine/log.h"
#include "engine/memory_store.h"
#include "engine/scene.h"
#include "engine/scene_loader.h"
#include "platform/calendar.h"
#include "scene/browser.h"
#include "scene/settings.h"

namespace boingy::bench {

namespace fs = std::filesystem;

// The frames a figure runs, each of the engine's fixed step, and Box2D's iterations as the engine
// steps its world.
constexpr int kFrames = 1000;
constexpr double kFrameTime = 0.02;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// A paired figure's counters: each side's mean time per iteration, in microseconds, and the ratio
// of ours to the baseline.
inline void report_pair(benchmark::State& state, const char* ours_name, double ours_seconds, const char* base_name,
                        double base_seconds) {
  const double n = static_cast<double>(state.iterations());
  state.counters[ours_name] = ours_seconds / n * 1e6;
  state.counters[base_name] = base_seconds / n * 1e6;
  if (base_seconds > 0) state.counters["ratio"] = ours_seconds / base_seconds;
}

// The scene the figures are of: the shipped one, or the file BOINGY_BENCH_SCENE names (to try a
// scene before it ships). Always read from the file at run time.
inline fs::path scene_path() {
  if (const char* chosen = std::getenv("BOINGY_BENCH_SCENE"); chosen != nullptr && *chosen != '\0') return chosen;
  return fs::path(BOINGY_SOURCE_DIR) / "assets/scenes/main.json";
}

// A private folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "boingy-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class NoBrowser final : public Browser {
 public:
  void open(std::string_view) override {}
};

// The game's components registered as the app registers them, and the services a headless scene
// runs on. The store is the caller's: an in-memory one unless a figure is about saving.
struct Game {
  Registry registry;
  SystemCalendar calendar;
  NoBrowser browser;
  Settings settings;
  Log log;

  Game() { register_game_components(registry); }
  std::unique_ptr<Scene> load(Store& store, const fs::path& path = scene_path()) {
    return load_scene(path, registry, {store, calendar, browser, settings}, log);
  }
};

// The first shown object with a button bound to `operation` ("StartGame"), or null.
inline Object* button_calling(Scene& scene, std::string_view operation) {
  for (const auto& object : scene.objects()) {
    const std::vector<Binding>* bindings = scene.button(*object);
    if (bindings == nullptr || !object->visible()) continue;
    for (const Binding& b : *bindings) {
      if (b.operation->name == operation) return object.get();
    }
  }
  return nullptr;
}

// The first component of class `type` in scene order, or null.
inline Component* find_component(Scene& scene, std::string_view type) {
  for (const auto& object : scene.objects()) {
    for (Component* c : object->components()) {
      if (c->type().name() == type) return c;
    }
  }
  return nullptr;
}

// Every error the game reported since the last call.
inline std::size_t take_errors(Log& log) {
  return log.take().size();
}

}  // namespace boingy::bench
