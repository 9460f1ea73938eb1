// load_scene on any bytes, with the game's own components: it may refuse the file with a
// FileError, and must never do anything else. A scene it takes then runs a few frames, the pointer
// held in some, so that its components start, its bodies step and its zones report.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/game_components.h"
#include "engine/log.h"
#include "engine/memory_store.h"
#include "engine/scene_loader.h"
#include "fuzz_file.h"
#include "platform/file_error.h"
#include "scene/browser.h"
#include "scene/calendar.h"
#include "scene/settings.h"

namespace {

using namespace boingy;

struct FixedCalendar final : Calendar {
  // A fixed date keeps every run of an input the same.
  Date today() const override { return Date{2024, 12, 24}; }
};

struct NoBrowser final : Browser {
  void open(std::string_view) override {}
};

// Enough for the start callbacks, a jump and a zone entry; few, since every input pays for them.
constexpr int kFrames = 5;

const Registry& game_registry() {
  static const Registry* registry = [] {
    auto* r = new Registry;
    register_game_components(*r);
    return r;
  }();
  return *registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& scratch = boingy_fuzz::Scratch::get();
  const auto path = scratch.write("scene.json", data, size);
  MemoryStore store;
  FixedCalendar calendar;
  NoBrowser browser;
  Settings settings;
  Log log;
  std::vector<Problem> warnings;
  std::unique_ptr<Scene> scene;
  try {
    scene = load_scene(path, game_registry(), Platform{store, calendar, browser, settings}, log, &warnings);
  } catch (const FileError&) {
  }
  if (scene) {
    for (int frame = 0; frame < kFrames; ++frame) {
      scene->set_pointer_held(frame % 3 == 1);
      scene->run_frame(Scene::kFixedStep);
    }
  }
  scratch.clear();
  return 0;
}
