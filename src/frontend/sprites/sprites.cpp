#include "frontend/sprites/sprites.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "frontend/sprites/sprite_budget.h"
#include "frontend/sprites/sprite_file.h"

namespace boingy::frontend {

namespace {

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A texture of `surface` (32 bits a pixel) mirrored by `flip`, written row by row straight into the
// texture's own pixels: no second surface. Only the software renderer asks for one, and its
// streaming textures are plain surfaces too.
TextureHandle mirrored(SDL_Renderer* renderer, SDL_Surface* surface, int flip) {
  if (surface->format->BytesPerPixel != 4) return nullptr;
  TextureHandle texture(
      SDL_CreateTexture(renderer, surface->format->format, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h));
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

int raster_side(float drawn) {
  return static_cast<int>(std::ceil(std::clamp(drawn, 1.0f, float(kMaxSpriteSide))));
}

}  // namespace

int flip_of(Vec3 world_scale) {
  return (world_scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (world_scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, const DrawList& list, RasterCache* disk)
    : renderer_(renderer), disk_(disk), rasterizer_(disk != nullptr ? disk->folder() : std::nullopt), mirrors_by_copying_(false) {
  SDL_RendererInfo info{};
  mirrors_by_copying_ =
      SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr && std::strcmp(info.name, "software") == 0;
  const std::vector<Drawable>& items = list.items();
  // By the path's text, hashed: comparing paths goes element by element, a thousand items' worth.
  std::unordered_map<std::string_view, std::size_t> index;
  std::vector<std::size_t> item_index(items.size(), SIZE_MAX);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::filesystem::path& path = items[i].look->sprite;
    if (path.empty()) continue;
    auto [it, added] = index.emplace(path.native(), sprites_.size());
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

SpriteCache::~SpriteCache() = default;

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

bool SpriteCache::wants(const Sprite& s, const Need& need) const {
  if (s.failed || s.asked.width != 0) return false;
  if (s.made.width == 0) return true;
  if ((need.flips & ~s.made.flips) != 0) return true;
  // A PNG has one size, its own; an SVG is made again when drawn clearly larger.
  const auto grown = [](int side) { return static_cast<float>(side) * (1 + kGrowthSlack) + 1; };
  return s.path.extension() != ".png" &&
         (static_cast<float>(need.width) > grown(s.made.width) || static_cast<float>(need.height) > grown(s.made.height));
}

void SpriteCache::ask(Sprite& s, const Need& need, bool shown) {
  Need asked = need;
  if (s.made.width != 0) {
    // Made again for more mirrored copies, or larger: never smaller than it is.
    asked.width = std::max(asked.width, s.made.width);
    asked.height = std::max(asked.height, s.made.height);
    asked.flips |= s.made.flips;
  }
  s.asked = asked;
  ++asked_;
  const std::size_t index = static_cast<std::size_t>(&s - sprites_.data());
  if (shown && read_kept_now_ && read_kept(s, index)) return;
  rasterizer_.submit({index, s.path, asked.width, asked.height}, shown);
}

bool SpriteCache::read_kept(const Sprite& s, std::size_t index) {
  if (disk_ == nullptr || !disk_->on() || s.path.extension() != ".svg") return false;
  std::string problem;
  const std::optional<SpriteFile> file = read_sprite_file(s.path, problem);
  if (!file || !file->svg) return false;
  const std::string key = RasterCache::key(RasterCache::content_hash(file->bytes), s.asked.width, s.asked.height);
  if (!disk_->has(key)) return false;
  SurfaceHandle pixels = disk_->read(key);
  if (!pixels || pixels->format->format != SDL_PIXELFORMAT_RGBA32) return false;
  RasterDone done;
  done.sprite = index;
  done.width = s.asked.width;
  done.height = s.asked.height;
  done.pixels = std::move(pixels);
  done.kept_as = key;
  textures_due_.push_back(std::move(done));
  return true;
}

void SpriteCache::make_texture(Sprite& s, RasterDone& done) {
  ++work_done_;
  const Need need = s.asked;
  s.asked = {};
  TextureHandle plain = std::move(band_.texture);
  band_ = {};
  if (done.pixels && !plain) {
    plain.reset(SDL_CreateTextureFromSurface(renderer_, done.pixels.get()));
    if (plain) SDL_SetTextureBlendMode(plain.get(), SDL_BLENDMODE_BLEND);
    else done.problem = "cannot be made a texture (" + sdl_error() + ")";
  }
  if (!plain) {
    if (s.made.width != 0) {
      // A larger one could not be made: the one there is stays, for good.
      s.made.width = std::max(s.made.width, need.width);
      s.made.height = std::max(s.made.height, need.height);
      return;
    }
    s.failed = true;
    std::cerr << "boingy: " << s.path.string() << ": " << done.problem << "; its objects are drawn as filled shapes\n";
    return;
  }
  s.textures[0] = std::move(plain);
  s.made = need;
  s.made.flips = 1;
  for (int flip = 1; flip < 4; ++flip) {
    s.textures[flip].reset();
    if ((need.flips & (1u << flip)) != 0) s.textures[flip] = mirrored(renderer_, done.pixels.get(), flip);
    if (s.textures[flip]) s.made.flips |= 1u << flip;
  }
}

bool SpriteCache::upload_band(const RasterDone& done) {
  SDL_Surface* pixels = done.pixels.get();
  if (pixels == nullptr) return true;
  const auto row = static_cast<std::size_t>(pixels->pitch);
  if (band_.rows == 0) {
    // A raster of one band is made a texture at once.
    if (row * static_cast<std::size_t>(pixels->h) <= kTextureBandBytes) return true;
    band_.texture.reset(SDL_CreateTexture(renderer_, pixels->format->format, SDL_TEXTUREACCESS_STATIC, pixels->w, pixels->h));
    // Without one, make_texture tries at once and says why it cannot.
    if (!band_.texture) return true;
    SDL_SetTextureBlendMode(band_.texture.get(), SDL_BLENDMODE_BLEND);
  }
  const int rows = std::clamp(static_cast<int>(kTextureBandBytes / row), 1, pixels->h - band_.rows);
  const SDL_Rect band{0, band_.rows, pixels->w, rows};
  if (SDL_UpdateTexture(band_.texture.get(), &band, static_cast<const Uint8*>(pixels->pixels) + band_.rows * pixels->pitch,
                        pixels->pitch) != 0) {
    band_ = {};
    return true;
  }
  band_.rows += rows;
  ++work_done_;
  return band_.rows == pixels->h;
}

void SpriteCache::take_in(std::vector<RasterDone>& done, double seconds) {
  for (RasterDone& d : done) {
    if (disk_ != nullptr && !d.kept_as.empty()) disk_->note_used(d.kept_as);
    textures_due_.push_back(std::move(d));
  }
  done.clear();
  const double until = now_seconds() + seconds;
  std::size_t taken = 0;
  bool stepped = false;
  while (taken < textures_due_.size() && seconds > 0 && (!stepped || now_seconds() < until)) {
    stepped = true;
    RasterDone& d = textures_due_[taken];
    if (!upload_band(d)) continue;
    ++taken;
    --asked_;
    make_texture(sprites_[d.sprite], d);
  }
  textures_due_.erase(textures_due_.begin(), textures_due_.begin() + static_cast<std::ptrdiff_t>(taken));
}

void SpriteCache::update(const DrawList& list, const Projection& projection, float output_scale, double seconds) {
  // Every sprite is asked for at the first call; after it only a change of size can bring work,
  // looked for now and then. Those on the screen first, then the others, the smallest first: the
  // most sprites are so made before the player moves on to a screen that shows them.
  if (frames_since_look_ == 0 || frames_since_look_ >= kLookEvery) {
    frames_since_look_ = 0;
    const Rect screen = projection.logical_screen();
    const std::vector<Drawable>& items = list.items();
    std::vector<bool> on_screen(sprites_.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Sprite* s = of_item_[i];
      if (s == nullptr || s->failed || s->asked.width != 0) continue;
      if (items[i].object->visible() && drawn_rect(items[i], projection).overlaps(screen)) {
        on_screen[static_cast<std::size_t>(s - sprites_.data())] = true;
      }
    }
    std::vector<std::pair<Sprite*, Need>> others;
    for (std::size_t i = 0; i < sprites_.size(); ++i) {
      Sprite& s = sprites_[i];
      if (s.failed || s.asked.width != 0) continue;
      const Need need = need_of(s, list, projection, output_scale);
      if (!wants(s, need)) continue;
      if (on_screen[i]) ask(s, need, true);
      else others.emplace_back(&s, need);
    }
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
      return static_cast<long long>(a.second.width) * a.second.height < static_cast<long long>(b.second.width) * b.second.height;
    });
    // A first frame whose sprites all came from the disk leaves the others for the next update:
    // no worker need start for a second start's. One that waits for workers has them make the
    // others as well meanwhile.
    others_left_ = read_kept_now_ && !others.empty() && rasterizer_.pending() == 0;
    if (!others_left_) {
      for (auto& [s, need] : others) ask(*s, need, false);
    }
  }
  frames_since_look_ = others_left_ ? 0 : frames_since_look_ + 1;
  // Pixels wait for their textures a few at a time: the rest wait where they are made (in a
  // browser, not yet decoded).
  std::vector<RasterDone> done;
  if (textures_due_.size() < static_cast<std::size_t>(kTexturesWaiting)) rasterizer_.collect(done);
  take_in(done, seconds);
}

bool SpriteCache::shown_settled(const DrawList& list, const Projection& projection) const {
  const Rect screen = projection.logical_screen();
  const std::vector<Drawable>& items = list.items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Sprite* s = of_item_[i];
    if (s == nullptr || s->failed || !items[i].object->visible() || !drawn_rect(items[i], projection).overlaps(screen)) continue;
    if (s->asked.width != 0 || s->made.width == 0) return false;
  }
  return true;
}

void SpriteCache::update_shown(const DrawList& list, const Projection& projection, float output_scale, double seconds) {
  // What the screen shows and the disk keeps is read back here and now: no worker need start for a
  // second start's first frame.
  read_kept_now_ = true;
  update(list, projection, output_scale, 0);
  read_kept_now_ = false;
  if (!Rasterizer::can_wait()) {
    update(list, projection, output_scale, seconds);
    return;
  }
  const auto shown_missing = [&] { return !shown_settled(list, projection); };
  const double until = now_seconds() + seconds;
  std::vector<RasterDone> done;
  while (!textures_due_.empty()) take_in(done, 1);
  while (shown_missing() && rasterizer_.pending() > 0) {
    const double left = until - now_seconds();
    if (left <= 0) break;
    rasterizer_.wait(std::min(left, kRasterWatchEvery), done);
    // Every texture due, however long: this call waits on purpose.
    take_in(done, left);
    while (!textures_due_.empty()) take_in(done, 1);
  }
}

}  // namespace boingy::frontend
