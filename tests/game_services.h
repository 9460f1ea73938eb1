#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "app/game_components.h"
#include "engine/log.h"
#include "engine/memory_store.h"
#include "engine/scene_loader.h"
#include "platform/calendar.h"
#include "scene/browser.h"
#include "scene/settings.h"

namespace boingy::test {

// What a test's scene runs on: the game's components registered as the app registers them, an
// in-memory store (or the test's own), the system calendar, a browser that opens nothing, default
// settings and a log the test can read.
struct GameServices {
  struct NoBrowser final : Browser {
    void open(std::string_view) override {}
  };

  Registry registry;
  MemoryStore memory;
  SystemCalendar calendar;
  NoBrowser browser;
  Settings settings;
  Log log;

  GameServices() { register_game_components(registry); }
  std::unique_ptr<Scene> load(const std::filesystem::path& file, Store& store) {
    return load_scene(file, registry, Platform{store, calendar, browser, settings}, log);
  }
  std::unique_ptr<Scene> load(const std::filesystem::path& file) { return load(file, memory); }
};

}  // namespace boingy::test
