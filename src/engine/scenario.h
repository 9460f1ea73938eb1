#pragma once

// The scenario player behind `boingy run`: a script (engine/script.h) played headless on a scene.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "scene/component_type.h"

namespace boingy {

class Scene;

struct RunOptions {
  std::filesystem::path scene;
  std::filesystem::path script;
  // Without a store, a fresh empty one is used and removed at exit.
  std::optional<std::filesystem::path> store;
  std::optional<std::filesystem::path> settings;
  // Renders the scene's current frame to a PNG; returns the problem, if any. Without it the
  // `screenshot` step says on stderr that this build has no renderer.
  std::function<std::optional<std::string>(Scene&, const std::filesystem::path&)> screenshot;
};

// Plays a script headless against a scene: `boingy run`. Dump lines go to `out`; messages to
// stderr. Returns the exit code: 0 done, 1 the store cannot be had (or is in use, or the last save
// at the end could not write everything) or a screenshot was not wholly written, 2 a scene, script or settings file that is not
// valid or a step that names something that does not exist.
int run_scenario(const RunOptions& options, const Registry& registry, std::ostream& out);

}  // namespace boingy
