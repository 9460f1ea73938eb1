#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/file_error.h"
#include "scene/types.h"

namespace boingy {

// How an object is drawn: the scene file's "look" key. The core never reads it; the front end does.
struct Look {
  std::filesystem::path sprite;  // resolved, inside the scene's folder; empty: a filled shape
  std::uint32_t color = 0xffffffff;  // RGBA
  bool circle = false;
  Vec2 size{1, 1};  // world units (or logical pixels on the screen), before the world scale
  int layer = 0;
  bool screen = false;  // drawn over the world, in logical pixels from the screen's centre
};

// The scene file's top-level "view" key: what the camera shows.
struct View {
  float height = 10;  // world units from the bottom to the top of the screen
  int logical_width = 1280;
  int logical_height = 720;
  std::uint32_t background = 0x87ceebff;
};

// The scene file's top-level "sounds" key: message names mapped to sound cues.
struct SoundCue {
  std::string message;
  std::string cue;
};

// Each reader checks its value and appends every problem found; `folder` is the scene's folder,
// which sprite paths may not leave.
std::optional<Look> read_look(const nlohmann::json& value, const std::string& place, const std::filesystem::path& folder,
                              std::vector<Problem>& problems);
View read_view(const nlohmann::json& value, const std::string& place, std::vector<Problem>& problems);
std::vector<SoundCue> read_sounds(const nlohmann::json& value, const std::string& place, std::vector<Problem>& problems);

}  // namespace boingy
