// The browser's twin of the raster workers: the browser's own image decoder makes the pixels, between
// frames. A job reads its file from the page's file system, decodes it as an image off the main
// thread (HTMLImageElement.decode), draws it at the size asked into a canvas of its own and hands
// the canvas's pixels back, not premultiplied, as the desktop's workers do.
#include "frontend/sprites/rasterizer.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "frontend/sprites/sprite_budget.h"
#include "frontend/sprites/sprite_file.h"

namespace boingy::frontend {

namespace {

// Asks the browser for job `ticket`; it answers through boingy_raster_done. An SVG is fitted into
// width x height, its own shape kept; a PNG keeps its own size. (EM_JS ends in the brace of its own
// extern "C" block: no semicolon after it.)
// The JavaScript of EM_JS is left as it is written: clang-format would break it.
// clang-format off
EM_JS(void, start_decode, (unsigned ticket, const char* path, int width, int height, int svg), {
  var done = Module["_boingy_raster_done"];
  var fail = function (why) {
    var text = new TextEncoder().encode(String(why));
    var at = _malloc(text.length + 1);
    HEAPU8.set(text, at);
    HEAPU8[at + text.length] = 0;
    done(ticket, 0, 0, 0, at);
  };
  // Each step in the page's idle time, between frames: an SVG is drawn on the page's own thread.
  var idle = function (step) {
    if (window.requestIdleCallback) window.requestIdleCallback(step, {timeout : 500});
    else setTimeout(step, 0);
  };
  var file = UTF8ToString(path);
  idle(function () {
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
    image.decode()
        .then(function () {
          return new Promise(function (drawn) {
            idle(function () {
              var w = image.naturalWidth;
              var h = image.naturalHeight;
              if (!(w > 0 && h > 0)) throw new Error("it has no size");
              if (svg) {
                var scale = Math.min(width / w, height / h);
                w = Math.max(1, Math.round(w * scale));
                h = Math.max(1, Math.round(h * scale));
              }
              var canvas = typeof OffscreenCanvas != "undefined" ? new OffscreenCanvas(w, h) : document.createElement("canvas");
              canvas.width = w;
              canvas.height = h;
              var context = canvas.getContext("2d");
              context.drawImage(image, 0, 0, w, h);
              var pixels = context.getImageData(0, 0, w, h).data;
              var at = _malloc(pixels.length);
              HEAPU8.set(pixels, at);
              done(ticket, at, w, h, 0);
              drawn();
            });
          });
        })
        .catch(function (e) { fail("cannot be read as an image (" + (e && e.message ? e.message : e) + ")"); })
        .finally(function () { URL.revokeObjectURL(url); });
  });
})
// clang-format on

// A transparent pixel takes the colour of its visible neighbours, so that the texture scaled by the
// GPU does not darken an edge with the black of its see-through pixels.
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

struct Rasterizer::Impl {
  std::deque<RasterJob> queue;
  std::map<unsigned, RasterJob> under_way;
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
    const std::string path = job.path.string();
    const bool svg = has_svg_extension(job.path);
    const int width = std::clamp(job.width, 1, kMaxSpriteSide);
    const int height = std::clamp(job.height, 1, kMaxSpriteSide);
    under_way.emplace(ticket, std::move(job));
    tickets().emplace(ticket, this);
    start_decode(ticket, path.c_str(), width, height, svg ? 1 : 0);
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
// reason there are none (`problem`, malloc'd UTF-8, taken over too).
extern "C" EMSCRIPTEN_KEEPALIVE void boingy_raster_done(unsigned ticket, unsigned char* pixels, int width, int height,
                                                        char* problem) {
  using namespace boingy::frontend;
  auto owner = tickets().find(ticket);
  if (owner == tickets().end()) {
    std::free(pixels);
    std::free(problem);
    return;
  }
  Rasterizer::Impl& impl = *owner->second;
  tickets().erase(owner);
  auto job = impl.under_way.find(ticket);
  RasterDone d;
  d.sprite = job->second.sprite;
  d.width = job->second.width;
  d.height = job->second.height;
  impl.under_way.erase(job);
  if (pixels != nullptr && width > 0 && height > 0 && width <= kMaxSpriteSide && height <= kMaxSpriteSide) {
    // The surface takes the browser's pixels as they are (rows packed) and frees them with itself:
    // a large backdrop is held once, not twice.
    d.pixels.reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, 4 * width, SDL_PIXELFORMAT_RGBA32));
    if (d.pixels) {
      d.pixels->flags &= ~static_cast<Uint32>(SDL_PREALLOC);
      pixels = nullptr;
      spread_colour_into_clear(*d.pixels);
    } else {
      d.problem = "has no memory for its pixels";
    }
  } else {
    d.problem = problem != nullptr ? problem : "cannot be read as an image";
  }
  std::free(pixels);
  std::free(problem);
  impl.arrived.push_back(std::move(d));
}
