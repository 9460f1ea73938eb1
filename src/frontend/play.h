#pragma once

#include <filesystem>
#include <optional>

#include "scene/component_type.h"

namespace boingy::frontend {

struct PlayOptions {
  // Without a scene, assets/scenes/main.json: from the current directory, else from the folder
  // above the executable's.
  std::optional<std::filesystem::path> scene;
  // Without a store, default_store_path().
  std::optional<std::filesystem::path> store;
  std::optional<std::filesystem::path> settings;
  // Quit after this many frames, as if the window had been closed (start-up benchmarks).
  std::optional<int> frames;
};

// `boingy play`: the game in a window until the player closes it. Returns the exit code: 0 closed,
// 1 the store cannot be opened or no window can be had, 2 a scene or settings file that is not valid.
int play(const PlayOptions& options, const Registry& registry);

}  // namespace boingy::frontend
