#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/scene.h"

namespace boingy::frontend {

// Draws the scene's current frame headless (SDL's software renderer on a surface of the view's
// logical size, no display needed) and writes it as a PNG to `path`, relative to the current
// directory. Returns the problem, if any. The scenario runner's `screenshot` step.
std::optional<std::string> take_screenshot(Scene& scene, const std::filesystem::path& path);

}  // namespace boingy::frontend
