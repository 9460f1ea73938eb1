#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "frontend/sdl_handles.h"

namespace boingy::frontend {

// The most pixels a side of a sprite's raster may have: an SVG drawn larger is rasterized at this
// and scaled up when drawn, and a PNG that declares more is refused before it is decoded (its
// pixels would take gigabytes).
inline constexpr int kMaxSpriteSide = 4096;

// A sprite file read into memory: a .svg file, or a .png whose header has been checked.
struct SpriteFile {
  std::string bytes;
  bool svg = false;
  int width = 0;  // a PNG's size, as its header declares it; 0 for an SVG, which has any size
  int height = 0;
};

// Reads the sprite file at `path` and checks what can be known before decoding it: that a .png
// file holds a PNG (SDL_image would decode any format it knows, whatever the name) that is at most
// kMaxSpriteSide a side. Null with the reason in `problem` otherwise.
std::optional<SpriteFile> read_sprite_file(const std::filesystem::path& path, std::string& problem);

// The pixels of `file`: a PNG decoded, an SVG rasterized at `width` x `height` (each at most
// kMaxSpriteSide). Null with the reason in `problem` when it cannot be read as an image.
SurfaceHandle decode_sprite(const SpriteFile& file, int width, int height, std::string& problem);

// The SVG decoder's name and version, for naming the rasters it made.
const std::string& decoder_version();

}  // namespace boingy::frontend
