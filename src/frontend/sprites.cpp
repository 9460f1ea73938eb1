#include "frontend/sprites.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include <SDL_image.h>

namespace boingy::frontend {

namespace {

// Beyond this an SVG is rasterized smaller and scaled up when drawn.
constexpr float kMaxRaster = 4096;

bool is_svg(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg";
}

SurfaceHandle load(const std::filesystem::path& path, Vec2 size) {
  if (!is_svg(path)) return SurfaceHandle(IMG_Load(path.c_str()));
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  const int w = static_cast<int>(std::ceil(std::clamp(size.x, 1.0f, kMaxRaster)));
  const int h = static_cast<int>(std::ceil(std::clamp(size.y, 1.0f, kMaxRaster)));
  SurfaceHandle surface(IMG_LoadSizedSVG_RW(file, w, h));
  SDL_RWclose(file);
  return surface;
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, const DrawList& list, const Projection& projection) {
  std::map<std::filesystem::path, Vec2> largest;
  for (const Drawable& d : list.items()) {
    if (d.look->sprite.empty()) continue;
    const Rect r = drawn_rect(d, projection);
    Vec2& size = largest[d.look->sprite];
    size = {std::max(size.x, r.w), std::max(size.y, r.h)};
  }
  for (const auto& [path, size] : largest) {
    SurfaceHandle surface = load(path, size);
    TextureHandle texture(surface ? SDL_CreateTextureFromSurface(renderer, surface.get()) : nullptr);
    if (!texture) {
      std::cerr << "boingy: " << path.string() << ": cannot be read as an image (" << IMG_GetError()
                << "); its objects are drawn as filled shapes\n";
      continue;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    textures_.emplace(path, std::move(texture));
  }
}

}  // namespace boingy::frontend
