#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "scene/component_type.h"

namespace boingy {

struct RunOptions {
  std::filesystem::path scene;
  std::filesystem::path script;
  // Without a store, a fresh empty one is used and removed at exit.
  std::optional<std::filesystem::path> store;
  std::optional<std::filesystem::path> settings;
};

// Reads a script and checks the shape of every step (verbs and their arguments) before anything
// runs. Throws FileError naming the file, each step's index and the reason.
std::vector<nlohmann::json> read_script(const std::filesystem::path& path);

// Plays a script headless against a scene: `boingy run`. Dump lines go to `out`; messages to
// stderr. Returns the exit code: 0 done, 1 the store cannot be had, 2 a scene, script or settings
// file that is not valid or a step that names something that does not exist.
int run_scenario(const RunOptions& options, const Registry& registry, std::ostream& out);

}  // namespace boingy
