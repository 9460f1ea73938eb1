#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "platform/file_error.h"

namespace boingy {

// Loads a scene file. The whole file is validated and every problem found is reported at once:
// throws FileError naming the file, each place (a JSON path such as
// "objects[2].components[0].fields.Shop") and its reason. Never crashes on any input.
// `warnings`, when given, receives one Problem per object-like component field left empty.
std::unique_ptr<Scene> load_scene(const std::filesystem::path& path, const Registry& registry, Platform platform, Log& log,
                                  std::vector<Problem>* warnings = nullptr);

}  // namespace boingy
