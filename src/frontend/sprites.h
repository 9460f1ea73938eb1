#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "frontend/draw_list.h"
#include "frontend/raster_cache.h"
#include "frontend/sdl_handles.h"
#include "frontend/sprite_file.h"

namespace boingy::frontend {

// The textures of a scene's sprite files, each made when it is first needed, at the size the scene
// draws it on the output: every sprite a frame shows is made before that frame is drawn, and the
// others are made ahead of need a few at a time in the frames after it, as far as each frame has
// time left (prepare_ahead). An SVG made ahead is made a piece at a time across frames (its rows
// rasterized in bands, its texture filled in bands, its raster kept on disk in bands), and shown only
// once complete: until then its objects are drawn as they were (the smaller texture, or the shape).
// An SVG is rasterized at the largest size the scene's looks draw it at
// when it is made (a little beyond the drawn size never shows; far beyond it would only cost
// memory), and again, larger, when the scene comes to draw it larger (a bigger window, a bigger
// scale); until then the smaller texture is drawn scaled up. Rasters are kept in a RasterCache on
// disk when there is one. A file that cannot be read as an image is reported once on stderr and its
// objects are drawn as filled shapes.
class SpriteCache {
 public:
  // `disk`: where rasters are kept between starts, or null.
  SpriteCache(SDL_Renderer* renderer, const DrawList& list, RasterCache* disk);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // Makes every sprite that a shown object overlapping the screen draws and that is not made yet;
  // `output_scale`: output pixels per logical pixel.
  void prepare_shown(const DrawList& list, const Projection& projection, float output_scale);
  // The SVGs prepare_shown makes (all of the first frame's, and those a later frame shows before
  // they were made ahead) are rasterized at `scale` (0 to 1) of the size drawn in each direction
  // (a pixel a side at least), and made again at that size by prepare_ahead in the frames after,
  // a piece at a time, as a sprite drawn larger is: a sooner first frame, and no frame that makes
  // a whole screen's sprites at once, blurred for a moment. 1, the default, makes them at the
  // size drawn (one begun ahead is then completed).
  void set_first_frame_scale(float scale) { first_frame_scale_ = std::clamp(scale, 0.0f, 1.0f); }
  // Whether a sprite made smaller than drawn by prepare_shown is still waiting to be made again.
  bool sharpening() const;
  // Makes sprites not made yet, the smallest first, and larger ones of those the scene now draws
  // larger (first of all those prepare_shown made smaller than drawn), within
  // `seconds`: one SVG at a time goes on where the last frame left it, a piece at a time (its rows
  // rasterized, or its kept raster read, a band at a time) until the time is up; a PNG, or a kept
  // raster whose expected cost fits, is made whole. Never works for longer than that on purpose but
  // for the piece under way; a PNG too costly for any frame's time is made when it is shown (or,
  // mirrored anew, after a second of waiting).
  void prepare_ahead(const DrawList& list, const Projection& projection, float output_scale, double seconds);
  // How many times sprites have been worked on so far: made whole, given up on, or a piece of one
  // made; larger ones made again included.
  std::uint64_t preparations() const { return preparations_; }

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
  struct Making;  // the state of a sprite made a piece at a time
  struct Sprite {
    std::filesystem::path path;
    std::vector<std::size_t> users;  // the draw list's items that draw it
    bool made = false;               // or given up on: `failed`
    bool failed = false;
    bool svg = false;
    bool hashed = false;
    std::uint64_t content = 0;  // a hash of the file's bytes, an SVG's raster cache key
    int width = 0;              // the size an SVG was rasterized for; a PNG's own
    int height = 0;
    unsigned flips = 0;  // a bit for each way it is mirrored: those it has copies for, once made
    int waited = 0;      // frames a larger one has waited for time
    bool reduced = false;  // made smaller than drawn on purpose (the first frame's)
    TextureHandle textures[4];  // by flip
    std::unique_ptr<Making> making;  // an SVG made (or read) a piece at a time, until complete
    std::unique_ptr<SpriteFile> file;  // read for its cost, kept for the making that follows
  };
  struct Need {
    int width = 0;
    int height = 0;
    unsigned flips = 0;
  };

  Need need_of(const Sprite& s, const DrawList& list, const Projection& projection, float output_scale) const;
  bool wants_larger(const Sprite& s, const Need& need) const;
  // Whether the disk cache has `s`'s raster at `need` (an SVG, hashed).
  bool on_disk(const Sprite& s, const Need& need) const;
  // Seconds making `s` at `need` is expected to take; `keep`: an SVG's file read for it (the first
  // time) is kept for making it (see begin_raster in make_in_pieces), read once so.
  double expected_cost(Sprite& s, const Need& need, bool keep = false);
  // `svg_scale`: of `need`'s sides, for an SVG (see set_first_frame_scale).
  void make(Sprite& s, const Need& need, float svg_scale = 1);
  // Makes `s` at `need` from its SVG, a piece at a time until SDL's performance counter reaches
  // `deadline` (or whole): the raster, then the texture, then the mirrored copies and the disk
  // cache's entry; its textures are replaced only once all is done. True once done.
  bool make_in_pieces(Sprite& s, const Need& need, std::uint64_t deadline);
  // The end of making `s`: what was made is kept, or the failure reported.
  void finish(Sprite& s, const Need& need, TextureHandle plain, SDL_Surface* surface, std::string problem,
              double seconds, double& rate);
  // A streaming texture holding the disk cache's raster for `key`, still locked, with `view` a
  // surface over its pixels; null when there is no sound entry.
  TextureHandle read_streamed(const std::string& key, SurfaceHandle& view);

  SDL_Renderer* renderer_;
  RasterCache* disk_;
  bool mirrors_by_copying_;  // the software renderer
  bool takes_rgba32_;        // it has textures of the rasterizer's own format
  std::vector<Sprite> sprites_;
  std::vector<Sprite*> of_item_;  // by draw list item: its sprite, or null
  std::map<std::filesystem::path, Sprite*> by_path_;
  std::uint64_t preparations_ = 0;
  Sprite* in_pieces_ = nullptr;  // the one being made a piece at a time, if any
  float first_frame_scale_ = 1;
  bool all_made_ = false;  // and none wanted larger when last looked at
  int calls_since_look_ = 0;
  static constexpr int kLookEvery = 30;
  // Seconds a pixel, as measured: rasterizing an SVG, reading a raster from the disk cache,
  // decoding a PNG (texture and mirrored copies included).
  double rasterize_rate_ = 30e-9;
  double cached_rate_ = 4e-9;
  double decode_rate_ = 15e-9;
};

// Which way an object's world scale mirrors what it draws.
int flip_of(Vec3 world_scale);

}  // namespace boingy::frontend
