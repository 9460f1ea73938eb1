#pragma once

#include <filesystem>
#include <map>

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
  SDL_Texture* find(const std::filesystem::path& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second.get();
  }

 private:
  std::map<std::filesystem::path, TextureHandle> textures_;
};

}  // namespace boingy::frontend
