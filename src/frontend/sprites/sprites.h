#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>

#include "frontend/layout/layout.h"
#include "frontend/sdl_handles.h"
// What the rest of the front end uses of the sprites besides the cache: the limits they keep to,
// the workers that make their pixels, and the reading of a sprite file.
#include "frontend/sprites/raster_cache.h"
#include "frontend/sprites/rasterizer.h"
#include "frontend/sprites/sprite_budget.h"
#include "frontend/sprites/sprite_file.h"

namespace boingy::frontend {

// The textures of a scene's sprite files, each at the size the scene draws it on the output. The
// pixels are made away from the frames (by a Rasterizer) or read back from the RasterCache on disk;
// a frame only turns finished pixels into textures. Every sprite is asked for from the start,
// those a shown object on the screen draws first; a sprite the scene comes to draw larger is made
// again, larger, the smaller one drawn meanwhile. Until its pixels arrive a sprite has no texture
// (its objects draw nothing); a file that cannot be read as an image is reported once on stderr
// and has none for good (its objects are drawn as filled shapes).
class SpriteCache {
 public:
  // `disk`: where rasters are kept between starts, or null.
  SpriteCache(SDL_Renderer* renderer, const DrawList& list, RasterCache* disk);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // Asks for what the scene draws now (`output_scale`: output pixels per logical pixel), and
  // makes textures of the pixels finished since, for up to `seconds` (one at least, unless 0).
  // Never waits.
  void update(const DrawList& list, const Projection& projection, float output_scale, double seconds);
  // The same, first waiting up to `seconds` for the sprites that shown objects on the screen draw:
  // the first frame, and a screenshot, which must show every sprite. Where the rasterizer cannot
  // wait (a browser), only what has come is taken in.
  void update_shown(const DrawList& list, const Projection& projection, float output_scale, double seconds);
  // Whether every sprite the scene draws has its texture at the size drawn (or has failed).
  bool settled() const { return asked_ == 0 && textures_due_.empty() && !others_left_; }
  // Whether every sprite that a shown object on the screen draws has its texture at the size it
  // was last asked for (or has failed): what the player sees is whole.
  bool shown_settled(const DrawList& list, const Projection& projection) const;
  // The pieces of work done so far: each texture made (larger ones made again included) and each
  // band of a large one uploaded. It changes whenever an update did some.
  std::uint64_t work_done() const { return work_done_; }

  // The texture for `path`, or null when it could not be made (or is not made yet).
  SDL_Texture* find(const std::filesystem::path& path) const { return find(path, SDL_FLIP_NONE); }
  // The texture for `path` mirrored by `flip` (SDL_FLIP_HORIZONTAL and/or SDL_FLIP_VERTICAL). Made
  // only on SDL's software renderer, which mirrors a texture by copying it at each draw, many times
  // the cost of a plain copy, and only for the ways the scene's objects mirror the sprite; null
  // otherwise, and the caller mirrors the plain one then.
  SDL_Texture* find(const std::filesystem::path& path, int flip) const;
  // The same for the draw list's item `item`, without looking its path up.
  SDL_Texture* texture(std::size_t item, int flip) const {
    const Sprite* s = of_item_[item];
    return s == nullptr ? nullptr : s->textures[flip].get();
  }

 private:
  // The size a sprite is drawn at, in output pixels, and the ways it is mirrored.
  struct Need {
    int width = 0;
    int height = 0;
    unsigned flips = 0;
  };
  struct Sprite {
    std::filesystem::path path;
    std::vector<std::size_t> users;  // the draw list's items that draw it
    Need made;                       // what its textures are (width 0: none yet)
    Need asked;                      // what is being made (width 0: nothing)
    bool failed = false;
    TextureHandle textures[4];  // by flip
  };

  Need need_of(const Sprite& s, const DrawList& list, const Projection& projection, float output_scale) const;
  bool wants(const Sprite& s, const Need& need) const;
  // Asks the rasterizer for `s` at `need`; `shown`: on the screen, before those not (and read back
  // from the disk cache at once where it keeps it, while update_shown asks).
  void ask(Sprite& s, const Need& need, bool shown);
  // Takes `s`'s raster at its asked size from the disk cache into the textures due; false when the
  // cache keeps none (or `s` is no SVG).
  bool read_kept(const Sprite& s, std::size_t index);
  // Takes in the rasterizer's results and makes textures of what is due, a step at a time for up
  // to `seconds` (a step at least): a raster larger than kTextureBandBytes is uploaded a band of
  // rows a step into a texture of its own, which its sprite takes only once it is whole.
  void take_in(std::vector<RasterDone>& done, double seconds);
  // Uploads the next band of `done`'s pixels; true once they are all uploaded (or need no bands:
  // make_texture makes the texture whole).
  bool upload_band(const RasterDone& done);
  void make_texture(Sprite& s, RasterDone& done);

  SDL_Renderer* renderer_;
  RasterCache* disk_;
  Rasterizer rasterizer_;
  bool mirrors_by_copying_;  // the software renderer
  std::vector<Sprite> sprites_;
  std::vector<Sprite*> of_item_;  // by draw list item: its sprite, or null
  std::map<std::filesystem::path, Sprite*> by_path_;
  std::vector<RasterDone> textures_due_;  // pixels that have come, waiting for their textures
  // The texture the first of textures_due_ is being uploaded into, and its rows uploaded so far.
  struct Band {
    TextureHandle texture;
    int rows = 0;
  };
  Band band_;
  std::size_t asked_ = 0;  // sprites asked for and not come yet
  std::uint64_t work_done_ = 0;
  int frames_since_look_ = 0;   // calls of update since it last looked at the sizes drawn
  bool read_kept_now_ = false;  // update_shown is asking: kept rasters are read at once
  bool others_left_ = false;    // sprites off the screen that update_shown left for the next update
};

// Which way an object's world scale mirrors what it draws.
int flip_of(Vec3 world_scale);

}  // namespace boingy::frontend
