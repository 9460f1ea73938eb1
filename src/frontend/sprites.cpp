#include "frontend/sprites.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "frontend/sprite_file.h"

namespace boingy::frontend {

namespace {

// The raster of the sprite file at `path` for drawing at `size`; null with the reason in `problem`.
SurfaceHandle load(const std::filesystem::path& path, Vec2 size, std::string& problem) {
  const std::optional<SpriteFile> file = read_sprite_file(path, problem);
  if (!file) return nullptr;
  const auto side = [](float drawn) { return static_cast<int>(std::ceil(std::clamp(drawn, 1.0f, float(kMaxSpriteSide)))); };
  return decode_sprite(*file, side(size.x), side(size.y), problem);
}

// A copy of `surface` mirrored by `flip`, in 32-bit pixels.
SurfaceHandle mirrored(SDL_Surface* surface, int flip) {
  SurfaceHandle flat(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
  if (!flat) return nullptr;
  SurfaceHandle out(SDL_CreateRGBSurfaceWithFormat(0, flat->w, flat->h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  for (int y = 0; y < flat->h; ++y) {
    const int from_y = (flip & SDL_FLIP_VERTICAL) != 0 ? flat->h - 1 - y : y;
    const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(flat->pixels) + from_y * flat->pitch);
    auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < flat->w; ++x) to[x] = from[(flip & SDL_FLIP_HORIZONTAL) != 0 ? flat->w - 1 - x : x];
  }
  return out;
}

}  // namespace

int flip_of(Vec3 world_scale) {
  return (world_scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (world_scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, const DrawList& list, const Projection& projection) {
  std::map<std::filesystem::path, Vec2> largest;
  std::map<std::filesystem::path, unsigned> flips;  // a bit for each way the sprite is mirrored
  for (const Drawable& d : list.items()) {
    if (d.look->sprite.empty()) continue;
    const Rect r = drawn_rect(d, projection);
    Vec2& size = largest[d.look->sprite];
    size = {std::max(size.x, r.w), std::max(size.y, r.h)};
    flips[d.look->sprite] |= 1u << flip_of(d.object->world_scale());
  }
  const auto make = [&](SDL_Surface* surface, const std::filesystem::path& path, int flip) {
    TextureHandle texture(surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr);
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    textures_.emplace(std::pair{path, flip}, std::move(texture));
    return true;
  };
  for (const auto& [path, size] : largest) {
    std::string problem;
    SurfaceHandle surface = load(path, size, problem);
    if (!make(surface.get(), path, SDL_FLIP_NONE)) {
      if (problem.empty()) problem = "cannot be made a texture (" + sdl_error() + ")";
      std::cerr << "boingy: " << path.string() << ": " << problem << "; its objects are drawn as filled shapes\n";
      continue;
    }
    for (int flip = 1; flip < 4; ++flip) {
      if ((flips[path] & (1u << flip)) != 0) make(mirrored(surface.get(), flip).get(), path, flip);
    }
  }
}

}  // namespace boingy::frontend
