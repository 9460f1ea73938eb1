#include "frontend/sprites.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "frontend/sprite_file.h"
#include "frontend/svg_raster.h"

namespace boingy::frontend {

namespace {

// A sprite made larger is made this much larger than it is drawn at least, so that a scale that
// grows by steps does not make it again at every step.
constexpr float kGrowthSlack = 1.0f / 16;
// Frames a larger raster waits for a frame with time enough before it is made all the same.
constexpr int kMaxWait = 60;
// Rows of a texture filled at a time when it is filled in bands.
constexpr int kBandRows = 16;
// An SVG's first piece (its file read and parsed, up to a millisecond or more in a browser) cannot
// be cut short: it is begun with at least this left (seconds), or as a frame's first sprite work.
constexpr double kBeginAhead = 0.001;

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
    : renderer_(renderer), disk_(disk), mirrors_by_copying_(false), takes_rgba32_(false) {
  SDL_RendererInfo info{};
  const bool known = SDL_GetRendererInfo(renderer, &info) == 0;
  mirrors_by_copying_ = known && info.name != nullptr && std::strcmp(info.name, "software") == 0;
  // SDL_CreateTextureFromSurface keeps a surface's own format when the renderer has it, and then
  // only copies the pixels: a texture of that format filled band by band is the same texture.
  for (Uint32 i = 0; known && i < info.num_texture_formats; ++i) {
    if (info.texture_formats[i] == SDL_PIXELFORMAT_RGBA32) takes_rgba32_ = true;
  }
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

struct SpriteCache::Making {
  Need need;
  std::string key;  // its entry in the disk cache
  std::optional<RasterCache::Reader> kept;  // the disk cache's raster being read, or
  std::unique_ptr<SvgRaster> raster;        // the raster being made, until it is complete
  SurfaceHandle surface;                    // the raster (complete once both are done)
  TextureHandle plain;                // its texture, filled `filled` rows at a time
  int filled = 0;
  bool plain_done = false;
  int flip = 1;  // the next mirrored copy to make
  TextureHandle mirrors[4];
  std::optional<RasterCache::Writer> entry;  // on disk, once the textures are made
  bool from_disk = false;                   // the raster was the disk cache's
  double seconds = 0;                       // spent on it so far
};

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

bool SpriteCache::wants_larger(const Sprite& s, const Need& need) const {
  if (!s.made || s.failed) return false;
  if ((need.flips & ~s.flips) != 0) return true;
  if (s.reduced) return true;  // however little smaller
  const auto grown = [](int side) { return static_cast<float>(side) * (1 + kGrowthSlack) + 1; };
  return s.svg && (static_cast<float>(need.width) > grown(s.width) || static_cast<float>(need.height) > grown(s.height));
}

double SpriteCache::expected_cost(Sprite& s, const Need& need, bool keep) {
  if (!s.hashed) {
    s.hashed = true;
    ++preparations_;  // reading the file is work done for it
    std::string problem;
    if (std::optional<SpriteFile> file = read_sprite_file(s.path, problem)) {
      s.svg = file->svg;
      s.content = RasterCache::content_hash(file->bytes);
      if (!s.svg) {
        s.width = file->width;
        s.height = file->height;
      } else if (keep) {
        s.file = std::make_unique<SpriteFile>(std::move(*file));
      }
    }
  }
  if (!s.svg) return decode_rate_ * s.width * s.height;
  const double pixels = static_cast<double>(need.width) * need.height;
  if (on_disk(s, need)) return cached_rate_ * pixels;
  return rasterize_rate_ * pixels;
}

bool SpriteCache::on_disk(const Sprite& s, const Need& need) const {
  return disk_ != nullptr && disk_->has(RasterCache::key(s.content, need.width, need.height));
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

void SpriteCache::make(Sprite& s, const Need& asked, float svg_scale) {
  const double start = now_seconds();
  ++preparations_;
  std::string problem;
  std::optional<SpriteFile> file = read_sprite_file(s.path, problem);
  SurfaceHandle surface;
  TextureHandle streamed;  // read from the disk cache straight into its pixels, still locked
  SurfaceHandle locked;    // a view of those pixels
  bool from_disk = false;
  Need need = asked;
  if (file && file->svg && svg_scale < 1) {
    need.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(asked.width) * svg_scale)));
    need.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(asked.height) * svg_scale)));
  }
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
  if (plain) {
    for (int flip = 1; flip < 4; ++flip) {
      if ((need.flips & (1u << flip)) != 0) s.textures[flip] = mirrored(renderer_, surface.get(), flip);
    }
  }
  if (to_unlock != nullptr) SDL_UnlockTexture(to_unlock);
  double& rate = !s.svg ? decode_rate_ : from_disk ? cached_rate_ : rasterize_rate_;
  const bool plain_made = plain != nullptr;
  finish(s, need, std::move(plain), surface.get(), std::move(problem), now_seconds() - start, rate);
  // A larger one that could not be made leaves the smaller one for good.
  s.reduced = s.made && !s.failed && plain_made && (need.width < asked.width || need.height < asked.height);
}

void SpriteCache::finish(Sprite& s, const Need& need, TextureHandle plain, SDL_Surface* surface, std::string problem,
                         double seconds, double& rate) {
  s.file.reset();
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
    if ((need.flips & (1u << flip)) == 0) s.textures[flip].reset();
    if (s.textures[flip]) s.flips |= 1u << flip;
  }
  s.made = true;
  s.waited = 0;
  // An SVG is rasterized at its own shape within the size asked: the size asked is what was made.
  s.width = s.svg ? need.width : surface->w;
  s.height = s.svg ? need.height : surface->h;
  // What it took, for the next expectation: an even mix of the last measure and those before, but
  // never below the last, so that a machine that slows down is believed at once.
  const double pixels = static_cast<double>(surface->w) * surface->h;
  const double measured = seconds / pixels;
  rate = std::max(measured, (rate + measured) / 2);
}

bool SpriteCache::make_in_pieces(Sprite& s, const Need& need, std::uint64_t deadline) {
  const std::uint64_t start = SDL_GetPerformanceCounter();
  ++preparations_;
  const auto spent = [start] {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
  };
  const auto fail = [&](std::string problem) {
    s.making.reset();
    s.reduced = false;  // the smaller one stays for good
    if (in_pieces_ == &s) in_pieces_ = nullptr;
    finish(s, need, nullptr, nullptr, std::move(problem), 0, rasterize_rate_);
    return true;
  };
  // The SVG read again and its rasterizing begun (the disk cache's raster was not to be had).
  const auto begin_raster = [&](Making& m) {
    std::string problem;
    std::optional<SpriteFile> file;
    if (s.file) file.emplace(std::move(*s.file));  // read just now, for its cost
    else file = read_sprite_file(s.path, problem);
    s.file.reset();
    if (file) {
      s.svg = file->svg;
      s.content = RasterCache::content_hash(file->bytes);
      s.hashed = true;
      m.key = RasterCache::key(s.content, need.width, need.height);
      m.raster = SvgRaster::start(file->bytes, std::clamp(need.width, 1, kMaxSpriteSide),
                                  std::clamp(need.height, 1, kMaxSpriteSide), problem);
      if (!m.raster) problem = "cannot be read as an image (" + problem + ")";
    }
    return problem;
  };
  if (!s.making) {
    auto making = std::make_unique<Making>();
    making->need = need;
    if (s.hashed && disk_ != nullptr) {
      making->key = RasterCache::key(s.content, need.width, need.height);
      making->kept = disk_->begin_read(making->key);
      if (making->kept) making->surface = zeroed_surface(making->kept->width(), making->kept->height(), making->kept->format());
      if (!making->surface) making->kept.reset();
    }
    if (!making->kept) {
      const std::string problem = begin_raster(*making);
      if (!making->raster) return fail(problem);
    }
    s.making = std::move(making);
    in_pieces_ = &s;
  }
  Making& m = *s.making;
  const auto time_is_up = [&] {
    m.seconds += spent();
    return false;
  };
  if (m.kept) {
    while (m.kept->rows_read() < m.surface->h) {
      if (SDL_GetPerformanceCounter() >= deadline) return time_is_up();
      m.kept->read_rows(m.surface->pixels, 4 * kBandRows);
    }
    m.from_disk = m.kept->finish();
    m.kept.reset();
    if (!m.from_disk) {
      m.surface.reset();
      const std::string problem = begin_raster(m);
      if (!m.raster) return fail(problem);
    }
  }
  if (m.raster) {
    if (!m.raster->advance(deadline)) return time_is_up();
    m.surface = m.raster->take();
    m.raster.reset();
    if (!m.surface) return fail("cannot be read as an image (" + sdl_error() + ")");
  }
  SDL_Surface& surface = *m.surface;
  if (!m.plain_done && !(takes_rgba32_ && surface.format->format == SDL_PIXELFORMAT_RGBA32)) {
    // A renderer without the raster's format: converted and filled whole, as a step of its own.
    if (SDL_GetPerformanceCounter() >= deadline) return time_is_up();
    m.plain = texture_of(renderer_, &surface);
    if (!m.plain) return fail("");
    m.plain_done = true;
  }
  while (!m.plain_done) {
    if (SDL_GetPerformanceCounter() >= deadline) return time_is_up();
    if (!m.plain) {
      m.plain.reset(SDL_CreateTexture(renderer_, surface.format->format, SDL_TEXTUREACCESS_STATIC, surface.w, surface.h));
      if (!m.plain) return fail("");
      SDL_SetTextureBlendMode(m.plain.get(), SDL_BLENDMODE_BLEND);
    }
    const SDL_Rect band{0, m.filled, surface.w, std::min(kBandRows, surface.h - m.filled)};
    if (SDL_UpdateTexture(m.plain.get(), &band, static_cast<const Uint8*>(surface.pixels) + band.y * surface.pitch,
                          surface.pitch) != 0) {
      return fail("");
    }
    m.filled += band.h;
    m.plain_done = m.filled == surface.h;
  }
  for (; m.flip < 4; ++m.flip) {
    if ((need.flips & (1u << m.flip)) == 0) continue;
    if (SDL_GetPerformanceCounter() >= deadline) return time_is_up();
    m.mirrors[m.flip] = mirrored(renderer_, &surface, m.flip);
  }
  // Kept on disk once complete, never a part of it; each step that waits on the file system (making
  // the file, putting it in place) is one of its own.
  if (disk_ != nullptr && !m.from_disk) {
    if (!m.entry) {
      if (SDL_GetPerformanceCounter() >= deadline) return time_is_up();
      m.entry.emplace(disk_->begin_write(m.key, surface));
    }
    while (m.entry->rows_written() < surface.h) {
      if (SDL_GetPerformanceCounter() >= deadline) return time_is_up();
      m.entry->add_rows(surface, 4 * kBandRows);
    }
    if (!m.entry->finished()) {
      if (SDL_GetPerformanceCounter() >= deadline) return time_is_up();
      m.entry->finish();
    }
  }
  for (int flip = 1; flip < 4; ++flip) {
    if ((need.flips & (1u << flip)) != 0) s.textures[flip] = std::move(m.mirrors[flip]);
  }
  const std::unique_ptr<Making> made = std::move(s.making);
  if (in_pieces_ == &s) in_pieces_ = nullptr;
  finish(s, need, std::move(made->plain), made->surface.get(), "", made->seconds + spent(),
         made->from_disk ? cached_rate_ : rasterize_rate_);
  s.reduced = false;
  return true;
}

void SpriteCache::prepare_shown(const DrawList& list, const Projection& projection, float output_scale) {
  const Rect screen = projection.logical_screen();
  const std::vector<Drawable>& items = list.items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    Sprite* s = of_item_[i];
    if (s == nullptr || s->made || !items[i].object->visible()) continue;
    if (!drawn_rect(items[i], projection).overlaps(screen)) continue;
    // Where the frame that shows a sprite makes it smaller (set_first_frame_scale), one begun
    // ahead goes on being made in pieces at the size it was begun at, and is shown meanwhile from
    // the smaller raster, as one not begun is; otherwise it is completed now.
    if (s->making && first_frame_scale_ >= 1) make_in_pieces(*s, s->making->need, UINT64_MAX);
    else make(*s, need_of(*s, list, projection, output_scale), first_frame_scale_);
  }
}

bool SpriteCache::sharpening() const {
  return std::any_of(sprites_.begin(), sprites_.end(), [](const Sprite& s) { return s.reduced; });
}

void SpriteCache::prepare_ahead(const DrawList& list, const Projection& projection, float output_scale, double seconds) {
  if (seconds <= 0) return;
  // Once everything is made, only a change of size can bring work: looked for now and then.
  if (all_made_ && ++calls_since_look_ < kLookEvery) return;
  calls_since_look_ = 0;
  const std::uint64_t deadline =
      SDL_GetPerformanceCounter() + static_cast<std::uint64_t>(seconds * static_cast<double>(SDL_GetPerformanceFrequency()));
  const auto left = [deadline] {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    return now >= deadline ? 0.0 : static_cast<double>(deadline - now) / static_cast<double>(SDL_GetPerformanceFrequency());
  };
  // The one under way goes on first: one at a time is made in pieces. One made ahead waits, its
  // pieces kept, while some are made smaller than drawn: those are in sight.
  if (in_pieces_ != nullptr && !in_pieces_->reduced && sharpening()) in_pieces_ = nullptr;
  if (in_pieces_ != nullptr) make_in_pieces(*in_pieces_, in_pieces_->making->need, deadline);
  bool forced = false;
  bool all = in_pieces_ == nullptr;
  // Those made smaller than drawn (by the frame that showed them) come first. Then the others, the
  // smallest first: the most sprites are so made before the player moves on to a screen that
  // shows them (a few large backdrops would hold back scores of buttons). Of each kind, one
  // begun comes before those not begun.
  std::vector<std::pair<Sprite*, Need>> wanted;
  const auto cost_order = [](const std::pair<Sprite*, Need>& p) {
    return p.first->making ? -1.0 : static_cast<double>(p.second.width) * p.second.height;
  };
  for (int pass = 0; pass < 2; ++pass) {
    if (!all && left() <= 0) break;  // nothing more to be done or learnt in this frame
    wanted.clear();
    for (Sprite& s : sprites_) {
      if (s.failed || s.reduced != (pass == 0)) continue;
      if (s.making) {
        if (&s != in_pieces_) wanted.emplace_back(&s, s.making->need);
        all = false;
        continue;
      }
      const Need need = need_of(s, list, projection, output_scale);
      if (s.made && !wants_larger(s, need)) continue;
      all = false;
      wanted.emplace_back(&s, need);
    }
    std::stable_sort(wanted.begin(), wanted.end(), [&](const auto& a, const auto& b) { return cost_order(a) < cost_order(b); });
    for (auto& [sprite, need] : wanted) {
      Sprite& s = *sprite;
      const bool larger = s.made;
      if (left() <= 0) break;
      if (s.making) {
        if (in_pieces_ == nullptr) {
          in_pieces_ = &s;
          make_in_pieces(s, need, deadline);
        }
        continue;
      }
      const double cost = expected_cost(s, need, in_pieces_ == nullptr);  // reads the file the first time
      const double time = left();
      if (time <= 0) continue;
      if (s.svg && (!on_disk(s, need) || cost > time)) {
        // An SVG to rasterize, or whose kept raster takes longer to read than this frame has, is
        // begun whatever its size, and goes on in the frames after.
        if (in_pieces_ == nullptr && (time >= kBeginAhead || time >= 0.9 * seconds)) make_in_pieces(s, need, deadline);
      } else if (cost <= time) {
        make(s, need);
      } else if (larger && !forced && ++s.waited > kMaxWait) {
        // No frame has had time for it: a blurred sprite must not stay so for good.
        forced = true;
        make(s, need);
      }
    }
  }
  all_made_ = all;
}

}  // namespace boingy::frontend
