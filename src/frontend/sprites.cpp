#include "frontend/sprites.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "frontend/sprite_file.h"

namespace boingy::frontend {

namespace {

// A sprite made larger is made this much larger than it is drawn at least, so that a scale that
// grows by steps does not make it again at every step.
constexpr float kGrowthSlack = 1.0f / 16;
// Frames a larger raster waits for a frame with time enough before it is made all the same.
constexpr int kMaxWait = 60;

double now_seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// A texture of `surface` (32 bits a pixel) mirrored by `flip`, written row by row straight into the
// texture's own pixels: no second surface. Only the software renderer asks for one, and its
// streaming textures are plain surfaces too.
TextureHandle mirrored(SDL_Renderer* renderer, SDL_Surface* surface, int flip) {
  if (surface->format->BytesPerPixel != 4) return nullptr;
  TextureHandle texture(SDL_CreateTexture(renderer, surface->format->format, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h));
  void* pixels = nullptr;
  int pitch = 0;
  if (!texture || SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) != 0) return nullptr;
  const int w = surface->w;
  for (int y = 0; y < surface->h; ++y) {
    const int from_y = (flip & SDL_FLIP_VERTICAL) != 0 ? surface->h - 1 - y : y;
    const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + from_y * surface->pitch);
    auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
    if ((flip & SDL_FLIP_HORIZONTAL) != 0) std::reverse_copy(from, from + w, to);
    else std::copy(from, from + w, to);
  }
  SDL_UnlockTexture(texture.get());
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  return texture;
}

TextureHandle texture_of(SDL_Renderer* renderer, SDL_Surface* surface) {
  TextureHandle texture(surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr);
  if (texture) SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  return texture;
}

int raster_side(float drawn) { return static_cast<int>(std::ceil(std::clamp(drawn, 1.0f, float(kMaxSpriteSide)))); }

}  // namespace

int flip_of(Vec3 world_scale) {
  return (world_scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (world_scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, const DrawList& list, RasterCache* disk)
    : renderer_(renderer), disk_(disk), mirrors_by_copying_(false) {
  SDL_RendererInfo info{};
  mirrors_by_copying_ = SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr && std::strcmp(info.name, "software") == 0;
  const std::vector<Drawable>& items = list.items();
  std::map<std::filesystem::path, std::size_t> index;
  std::vector<std::size_t> item_index(items.size(), SIZE_MAX);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::filesystem::path& path = items[i].look->sprite;
    if (path.empty()) continue;
    auto [it, added] = index.emplace(path, sprites_.size());
    if (added) {
      sprites_.emplace_back();
      sprites_.back().path = path;
    }
    sprites_[it->second].users.push_back(i);
    item_index[i] = it->second;
  }
  // Pointers only once the vector is complete.
  of_item_.assign(items.size(), nullptr);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (item_index[i] != SIZE_MAX) of_item_[i] = &sprites_[item_index[i]];
  }
  for (Sprite& s : sprites_) by_path_.emplace(s.path, &s);
}

SDL_Texture* SpriteCache::find(const std::filesystem::path& path, int flip) const {
  auto it = by_path_.find(path);
  return it == by_path_.end() ? nullptr : it->second->textures[flip].get();
}

SpriteCache::Need SpriteCache::need_of(const Sprite& s, const DrawList& list, const Projection& projection,
                                       float output_scale) const {
  float w = 0;
  float h = 0;
  unsigned flips = 1;  // the plain texture is always made
  for (std::size_t i : s.users) {
    const Drawable& d = list.items()[i];
    const Rect r = drawn_rect(d, projection);
    w = std::max(w, r.w);
    h = std::max(h, r.h);
    if (mirrors_by_copying_) flips |= 1u << flip_of(d.object->world_scale());
  }
  return {raster_side(w * output_scale), raster_side(h * output_scale), flips};
}

bool SpriteCache::wants_larger(const Sprite& s, const Need& need) const {
  if (!s.made || s.failed) return false;
  if ((need.flips & ~s.flips) != 0) return true;
  const auto grown = [](int side) { return static_cast<float>(side) * (1 + kGrowthSlack) + 1; };
  return s.svg && (static_cast<float>(need.width) > grown(s.width) || static_cast<float>(need.height) > grown(s.height));
}

double SpriteCache::expected_cost(Sprite& s, const Need& need) {
  if (!s.hashed) {
    s.hashed = true;
    std::string problem;
    if (std::optional<SpriteFile> file = read_sprite_file(s.path, problem)) {
      s.svg = file->svg;
      s.content = RasterCache::content_hash(file->bytes);
      if (!s.svg) {
        s.width = file->width;
        s.height = file->height;
      }
    }
  }
  if (!s.svg) return decode_rate_ * s.width * s.height;
  const double pixels = static_cast<double>(need.width) * need.height;
  if (disk_ != nullptr && disk_->has(RasterCache::key(s.content, need.width, need.height))) return cached_rate_ * pixels;
  return rasterize_rate_ * pixels;
}

TextureHandle SpriteCache::read_streamed(const std::string& key, SurfaceHandle& view) {
  TextureHandle texture;
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::uint32_t format = 0;
  const bool read = disk_->read_into(key, [&](int w, int h, std::uint32_t f) -> void* {
    texture.reset(SDL_CreateTexture(renderer_, f, SDL_TEXTUREACCESS_STREAMING, w, h));
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) != 0) return nullptr;
    if (pitch != 4 * w) {
      SDL_UnlockTexture(texture.get());
      return nullptr;
    }
    width = w;
    height = h;
    format = f;
    return pixels;
  });
  if (read) view.reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, 4 * width, format));
  if (!read || !view) {
    if (read) SDL_UnlockTexture(texture.get());
    return nullptr;  // a texture left locked after a failed read is destroyed as it is
  }
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  return texture;
}

void SpriteCache::make(Sprite& s, const Need& need) {
  const double start = now_seconds();
  ++preparations_;
  std::string problem;
  std::optional<SpriteFile> file = read_sprite_file(s.path, problem);
  SurfaceHandle surface;
  TextureHandle streamed;  // read from the disk cache straight into its pixels, still locked
  SurfaceHandle locked;    // a view of those pixels
  bool from_disk = false;
  if (file) {
    s.svg = file->svg;
    s.content = RasterCache::content_hash(file->bytes);
    s.hashed = true;
    const std::string key = file->svg ? RasterCache::key(s.content, need.width, need.height) : std::string();
    if (file->svg && disk_ != nullptr && mirrors_by_copying_) {
      // The software renderer's textures are plain pixels in memory: the raster is read straight
      // into one, and its mirrored copies are made from there.
      streamed = read_streamed(key, locked);
      if (streamed) surface = std::move(locked);
    } else if (file->svg && disk_ != nullptr) {
      surface = disk_->read(key);
    }
    from_disk = surface != nullptr;
    if (!surface) {
      surface = decode_sprite(*file, need.width, need.height, problem);
      if (surface && file->svg && disk_ != nullptr) disk_->write(key, *surface);
    }
    file.reset();  // the file's bytes are not needed any more
  }
  SDL_Texture* to_unlock = streamed.get();
  TextureHandle plain = streamed ? std::move(streamed) : texture_of(renderer_, surface.get());
  if (!plain) {
    if (s.made) return;  // a larger one could not be made: the one there is stays
    s.made = s.failed = true;
    if (problem.empty()) problem = "cannot be made a texture (" + sdl_error() + ")";
    std::cerr << "boingy: " << s.path.string() << ": " << problem << "; its objects are drawn as filled shapes\n";
    return;
  }
  s.textures[0] = std::move(plain);
  s.flips = 1;
  for (int flip = 1; flip < 4; ++flip) {
    s.textures[flip].reset();
    if ((need.flips & (1u << flip)) == 0) continue;
    s.textures[flip] = mirrored(renderer_, surface.get(), flip);
    if (s.textures[flip]) s.flips |= 1u << flip;
  }
  if (to_unlock != nullptr) SDL_UnlockTexture(to_unlock);
  s.made = true;
  s.waited = 0;
  // An SVG is rasterized at its own shape within the size asked: the size asked is what was made.
  s.width = s.svg ? need.width : surface->w;
  s.height = s.svg ? need.height : surface->h;
  const double pixels = static_cast<double>(surface->w) * surface->h;
  surface.reset();
  // What it took, for the next expectation: an even mix of the last measure and those before, but
  // never below the last, so that a machine that slows down is believed at once.
  const double rate = (now_seconds() - start) / pixels;
  double& kept = !s.svg ? decode_rate_ : from_disk ? cached_rate_ : rasterize_rate_;
  kept = std::max(rate, (kept + rate) / 2);
}

void SpriteCache::prepare_shown(const DrawList& list, const Projection& projection, float output_scale) {
  const Rect screen = projection.logical_screen();
  const std::vector<Drawable>& items = list.items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    Sprite* s = of_item_[i];
    if (s == nullptr || s->made || !items[i].object->visible()) continue;
    if (!drawn_rect(items[i], projection).overlaps(screen)) continue;
    make(*s, need_of(*s, list, projection, output_scale));
  }
}

void SpriteCache::prepare_ahead(const DrawList& list, const Projection& projection, float output_scale, double seconds) {
  if (seconds <= 0) return;
  // Once everything is made, only a change of size can bring work: looked for now and then.
  if (all_made_ && ++calls_since_look_ < kLookEvery) return;
  calls_since_look_ = 0;
  const double deadline = now_seconds() + seconds;
  bool forced = false;
  bool all = true;
  for (Sprite& s : sprites_) {
    if (s.failed) continue;
    const Need need = need_of(s, list, projection, output_scale);
    const bool larger = wants_larger(s, need);
    if (s.made && !larger) continue;
    all = false;
    if (expected_cost(s, need) <= deadline - now_seconds()) {
      make(s, need);
    } else if (larger && !forced && ++s.waited > kMaxWait) {
      // No frame has had time for it: a blurred sprite must not stay so for good.
      forced = true;
      make(s, need);
    }
  }
  all_made_ = all;
}

}  // namespace boingy::frontend
