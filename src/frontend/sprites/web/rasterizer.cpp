// The browser's twin of the raster workers: the browser's own image decoder makes the pixels, between
// frames. A job reads its file from the page's file system, decodes it as an image off the main
// thread (HTMLImageElement.decode), draws it at the size asked into a canvas of its own and hands
// the canvas's pixels back, not premultiplied, as the desktop's workers do. As the workers look in
// the raster cache on disk, a job for an SVG first looks in the page's raster cache (web/rasters.js,
// a database of its own in IndexedDB) and keeps there the pixels it made: a second visit decodes
// none of the sprites it saw before.
#include "frontend/sprites/rasterizer.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string_view>

#include "frontend/sprites/raster_cache.h"
#include "frontend/sprites/sprite_budget.h"
#include "frontend/sprites/sprite_file.h"

namespace boingy::frontend {

namespace {

// The name the page's raster cache gives the browser's rasters: the way they are made (the browser
// draws the image into a canvas, its bytes are put in ARGB8888's order, then the clear pixels take
// their neighbours' colour). A change to that way changes the name, and the rasters of the old way
// are no longer read.
constexpr std::string_view kBrowserDecoder = "canvas-argb1";

// Asks the browser for job `ticket`; it answers through boingy_raster_done. An SVG is fitted into
// width x height, its own shape kept; a PNG keeps its own size. With a `key` and `look`, the page's
// raster cache is looked in first (web/rasters.js), and the pixels kept there are handed back in
// place of a decode, with their checksum, for the game to check. (EM_JS ends in the brace of its
// own extern "C" block: no semicolon after it.)
// The JavaScript of EM_JS is left as it is written: clang-format would break it.
// clang-format off
EM_JS(void, start_decode, (unsigned ticket, const char* path, int width, int height, int svg, const char* key, int look), {
  var done = Module["_boingy_raster_done"];
  var fail = function (why) {
    var text = new TextEncoder().encode(String(why));
    var at = _malloc(text.length + 1);
    HEAPU8.set(text, at);
    HEAPU8[at + text.length] = 0;
    done(ticket, 0, 0, 0, at, 0, 0, 0);
  };
  // A large raster's steps in the page's idle time, between frames: an SVG is drawn on the page's
  // own thread. A button's take a fraction of a millisecond and are done at once.
  var idle = function (step) {
    if (window.requestIdleCallback) window.requestIdleCallback(step, {timeout : 500});
    else setTimeout(step, 0);
  };
  var large = function (bytes) { return bytes > (1 << 20); };
  var file = UTF8ToString(path);
  var decode = function () {
    var url = null;
    try {
      url = URL.createObjectURL(new Blob([FS.readFile(file)], {type : svg ? "image/svg+xml" : "image/png"}));
    } catch (e) {
      fail("cannot be read (" + e + ")");
      return;
    }
    var image = new Image();
    image.decoding = "async";
    image.src = url;
    var w = 0;
    var h = 0;
    // Drawn into a canvas kept in memory (willReadFrequently): its pixels are read back without
    // waiting for the GPU, which the game's own frames are drawn by.
    var draw = function () {
      try {
        var canvas = typeof OffscreenCanvas != "undefined" ? new OffscreenCanvas(w, h) : document.createElement("canvas");
        canvas.width = w;
        canvas.height = h;
        var context = canvas.getContext("2d", {willReadFrequently : true});
        context.drawImage(image, 0, 0, w, h);
        var pixels = context.getImageData(0, 0, w, h).data;
        var at = _malloc(pixels.length);
        if (!at) throw new Error("there is no memory for its pixels");
        HEAPU8.set(pixels, at);
        done(ticket, at, w, h, 0, 0, 0, 0);
      } catch (e) {
        fail("cannot be drawn (" + (e && e.message ? e.message : e) + ")");
      } finally {
        URL.revokeObjectURL(url);
      }
    };
    image.decode().then(function () {
      w = image.naturalWidth;
      h = image.naturalHeight;
      if (!(w > 0 && h > 0)) throw new Error("it has no size");
      if (svg) {
        var scale = Math.min(width / w, height / h);
        w = Math.max(1, Math.round(w * scale));
        h = Math.max(1, Math.round(h * scale));
      }
      if (large(4 * w * h)) idle(draw);
      else draw();
    }).catch(function (e) {
      URL.revokeObjectURL(url);
      fail("cannot be read as an image (" + (e && e.message ? e.message : e) + ")");
    });
  };
  var name = key ? UTF8ToString(key) : "";
  var read = function () {
    Module["boingyRasterRead"](name, function (kept) {
      if (!kept) return decode();
      var hand = function () {
        var at = _malloc(kept.pixels.length);
        if (!at) return decode();
        HEAPU8.set(kept.pixels, at);
        done(ticket, at, kept.width, kept.height, 0, 1, kept.sumLow, kept.sumHigh);
      };
      if (large(kept.pixels.length)) idle(hand);
      else hand();
    });
  };
  // A task of its own, never the frame that asked.
  setTimeout(name && look ? read : decode, 0);
})
// clang-format on

// Whether the page's raster cache still takes rasters: not once the storage has refused one.
// clang-format off
EM_JS(int, raster_cache_takes, (), { return Module["boingyRasterTakes"]() ? 1 : 0; })
// clang-format on

// Keeps the finished pixels of `key` in the page's raster cache, with their checksum, within
// `most_bytes` in all; the cache takes a copy at once (the pixels stay the game's), and keeps it if
// it can.
// clang-format off
EM_JS(void, keep_raster, (const char* key, const unsigned char* pixels, int width, int height, unsigned sum_low,
                          unsigned sum_high, double most_bytes), {
  Module["boingyRasterKeep"](UTF8ToString(key), HEAPU8.subarray(pixels, pixels + 4 * width * height), width, height,
                             sum_low, sum_high, most_bytes);
})
// clang-format on

// The browser's pixels (R, G, B, A bytes) as SDL_PIXELFORMAT_ARGB8888 (B, G, R, A bytes), in place.
void rgba_to_argb(unsigned char* pixels, int width, int height) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t p;
    std::memcpy(&p, pixels + 4 * i, 4);
    p = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
    std::memcpy(pixels + 4 * i, &p, 4);
  }
}

// A transparent pixel takes the colour of its visible neighbours, so that the texture scaled by the
// GPU does not darken an edge with the black of its see-through pixels. The colour's bytes may be in
// either order: the alpha is the fourth.
void spread_colour_into_clear(SDL_Surface& s) {
  const int w = s.w;
  const int h = s.h;
  auto* p = static_cast<unsigned char*>(s.pixels);
  const auto at = [&](int x, int y) { return p + static_cast<std::ptrdiff_t>(y) * s.pitch + 4 * x; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned char* px = at(x, y);
      if (px[3] != 0) continue;
      int r = 0, g = 0, b = 0, n = 0;
      const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& [nx, ny] : around) {
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const unsigned char* q = at(nx, ny);
        if (q[3] == 0) continue;
        r += q[0];
        g += q[1];
        b += q[2];
        ++n;
      }
      if (n == 0) continue;
      px[0] = static_cast<unsigned char>(r / n);
      px[1] = static_cast<unsigned char>(g / n);
      px[2] = static_cast<unsigned char>(b / n);
    }
  }
}

bool has_svg_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".svg";
}

}  // namespace

// A job the browser is making: what it is for, and the name of its raster in the page's cache (empty:
// not kept there, a PNG or a file that cannot be read).
struct UnderWay {
  RasterJob job;
  std::string key;
};

struct Rasterizer::Impl {
  std::deque<RasterJob> queue;
  std::map<unsigned, UnderWay> under_way;
  std::vector<RasterDone> arrived;

  void start_next();
};

namespace {

// Tickets of the jobs under way, by the rasterizer that asked: a rasterizer gone before the browser
// answers takes its tickets with it.
std::map<unsigned, Rasterizer::Impl*>& tickets() {
  static std::map<unsigned, Rasterizer::Impl*> all;
  return all;
}
unsigned next_ticket = 1;

// The size asked for, as the browser draws it: each side within the sprites' limit.
int side_asked(int side) {
  return std::clamp(side, 1, kMaxSpriteSide);
}

// The cache's name for `job`'s raster: its SVG's bytes hashed, the size asked and the way it is made.
std::string key_of(const RasterJob& job) {
  std::string problem;
  const std::optional<SpriteFile> file = read_sprite_file(job.path, problem);
  if (!file || !file->svg) return {};
  return RasterCache::key(RasterCache::content_hash(file->bytes), side_asked(job.width), side_asked(job.height), kBrowserDecoder);
}

// Whether a raster of `width` x `height` is one the browser makes for `asked_width` x `asked_height`:
// the SVG fitted in, its shape kept, so one side as asked and the other no longer.
bool fits_asked(int width, int height, int asked_width, int asked_height) {
  return width >= 1 && height >= 1 && width <= asked_width && height <= asked_height &&
         (width == asked_width || height == asked_height);
}

std::uint64_t checksum(const unsigned char* pixels, int width, int height) {
  return RasterCache::content_hash(std::string_view(reinterpret_cast<const char*>(pixels),
                                                    4 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)));
}

void decode(unsigned ticket, const UnderWay& u, bool look) {
  const std::string path = u.job.path.string();
  start_decode(ticket, path.c_str(), side_asked(u.job.width), side_asked(u.job.height), has_svg_extension(u.job.path) ? 1 : 0,
               u.key.c_str(), look ? 1 : 0);
}

}  // namespace

Rasterizer::Rasterizer(std::optional<std::filesystem::path>) : impl_(std::make_unique<Impl>()) {}

Rasterizer::~Rasterizer() {
  for (auto it = tickets().begin(); it != tickets().end();) {
    it = it->second == impl_.get() ? tickets().erase(it) : std::next(it);
  }
}

void Rasterizer::Impl::start_next() {
  while (!queue.empty() && under_way.size() + arrived.size() < static_cast<std::size_t>(kBrowserDecodes)) {
    RasterJob job = std::move(queue.front());
    queue.pop_front();
    const unsigned ticket = next_ticket++;
    std::string key = key_of(job);
    const UnderWay& u = under_way.emplace(ticket, UnderWay{std::move(job), std::move(key)}).first->second;
    tickets().emplace(ticket, this);
    decode(ticket, u, true);
  }
}

bool Rasterizer::can_wait() {
  return false;
}

void Rasterizer::submit(RasterJob job, bool urgent) {
  ++pending_;
  if (urgent) impl_->queue.push_front(std::move(job));
  else impl_->queue.push_back(std::move(job));
  impl_->start_next();
}

void Rasterizer::collect(std::vector<RasterDone>& done) {
  pending_ -= impl_->arrived.size();
  for (RasterDone& d : impl_->arrived) done.push_back(std::move(d));
  impl_->arrived.clear();
  impl_->start_next();
}

void Rasterizer::wait(double, std::vector<RasterDone>& done) {
  collect(done);
}

void set_raster_worker_program(std::filesystem::path) {}

}  // namespace boingy::frontend

// The browser's answer to a job: `pixels` (malloc'd, width x height RGBA, taken over here) or the
// reason there are none (`problem`, malloc'd UTF-8, taken over too). `kept`: the pixels come from the
// page's raster cache, their checksum `sum_low` and `sum_high`; pixels that do not match it, or are
// not of a size made for the one asked, are a damaged entry: the sprite is decoded instead, and its
// new pixels replace the entry.
extern "C" EMSCRIPTEN_KEEPALIVE void boingy_raster_done(unsigned ticket, unsigned char* pixels, int width, int height,
                                                        char* problem, int kept, unsigned sum_low, unsigned sum_high) {
  using namespace boingy::frontend;
  auto owner = tickets().find(ticket);
  if (owner == tickets().end()) {
    std::free(pixels);
    std::free(problem);
    return;
  }
  Rasterizer::Impl& impl = *owner->second;
  auto job = impl.under_way.find(ticket);
  const UnderWay& u = job->second;
  const int asked_width = side_asked(u.job.width);
  const int asked_height = side_asked(u.job.height);
  const bool sized = pixels != nullptr && width > 0 && height > 0 && width <= kMaxSpriteSide && height <= kMaxSpriteSide;
  if (kept != 0) {
    const std::uint64_t sum = (static_cast<std::uint64_t>(sum_high) << 32) | sum_low;
    if (!sized || !fits_asked(width, height, asked_width, asked_height) || checksum(pixels, width, height) != sum) {
      std::free(pixels);
      std::free(problem);
      decode(ticket, u, false);
      return;
    }
  }
  tickets().erase(owner);
  RasterDone d;
  d.sprite = u.job.sprite;
  d.width = u.job.width;
  d.height = u.job.height;
  if (sized) {
    // The surface takes the browser's pixels (rows packed) and frees them with itself: a large
    // backdrop is held once, not twice. They are turned into the byte order of the labels' textures
    // (those of the cache already are): the renderer then draws sprites and labels with one shader
    // program, and does not make a second one at the first sprite, a frame's worth of a phone's time.
    if (kept == 0) rgba_to_argb(pixels, width, height);
    d.pixels.reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, 4 * width, SDL_PIXELFORMAT_ARGB8888));
    if (d.pixels) {
      d.pixels->flags &= ~static_cast<Uint32>(SDL_PREALLOC);
      pixels = nullptr;
      if (kept == 0) {
        spread_colour_into_clear(*d.pixels);
        if (!u.key.empty() && raster_cache_takes() != 0) {
          const auto* p = static_cast<const unsigned char*>(d.pixels->pixels);
          const std::uint64_t sum = checksum(p, width, height);
          keep_raster(u.key.c_str(), p, width, height, static_cast<unsigned>(sum), static_cast<unsigned>(sum >> 32),
                      static_cast<double>(RasterCache::kMaxBytes));
        }
      }
    } else {
      d.problem = "has no memory for its pixels";
    }
  } else {
    d.problem = problem != nullptr ? problem : "cannot be read as an image";
  }
  impl.under_way.erase(job);
  std::free(pixels);
  std::free(problem);
  impl.arrived.push_back(std::move(d));
}
