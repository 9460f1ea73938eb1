#pragma once

#include <filesystem>
#include <map>
#include <utility>

#include <SDL.h>

#include "frontend/draw_list.h"
#include "frontend/sdl_handles.h"

namespace boingy::frontend {

// One texture per sprite file, made when the scene is drawn first, so no frame ever waits on a file.
// An SVG is rasterized once, at the largest size the scene's looks draw it at then (a little beyond
// the drawn size never shows; far beyond it would only cost memory). A file that cannot be read as
// an image is reported once on stderr and its objects are drawn as filled shapes.
class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, const DrawList& list, const Projection& projection);

  // The texture for `path`, or null when it could not be made.
  SDL_Texture* find(const std::filesystem::path& path) const { return find(path, SDL_FLIP_NONE); }

  // The texture for `path` mirrored by `flip` (SDL_FLIP_HORIZONTAL and/or SDL_FLIP_VERTICAL), made
  // at start for every sprite an object then draws mirrored: the software renderer mirrors a
  // texture by copying it at each draw, many times the cost of a plain copy. Null when there is no
  // such texture; the caller mirrors the plain one then.
  SDL_Texture* find(const std::filesystem::path& path, int flip) const {
    auto it = textures_.find({path, flip});
    return it == textures_.end() ? nullptr : it->second.get();
  }

 private:
  std::map<std::pair<std::filesystem::path, int>, TextureHandle> textures_;
};

// Which way an object's world scale mirrors what it draws.
int flip_of(Vec3 world_scale);

}  // namespace boingy::frontend
