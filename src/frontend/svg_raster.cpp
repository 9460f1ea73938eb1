#include "frontend/svg_raster.h"

#include <SDL.h>

// The parser and the rasterizer are built as SDL_image builds them, on SDL's C library, so that
// they compute what its SVG loader computes.
#define free SDL_free
#define malloc SDL_malloc
#undef memcpy
#define memcpy SDL_memcpy
#undef memset
#define memset SDL_memset
#define qsort SDL_qsort
#define realloc SDL_realloc
#define sscanf SDL_sscanf
#undef strchr
#define strchr SDL_strchr
#undef strcmp
#define strcmp SDL_strcmp
#undef strncmp
#define strncmp SDL_strncmp
#undef strncpy
#define strncpy SDL_strlcpy
#define strlen SDL_strlen
#define strstr SDL_strstr
#define strtol SDL_strtol
#define strtoll SDL_strtoll
#define acosf SDL_acosf
#define atan2f SDL_atan2f
#define cosf SDL_cosf
#define ceilf SDL_ceilf
#define fabs SDL_fabs
#define fabsf SDL_fabsf
#define floorf SDL_floorf
#define fmodf SDL_fmodf
#define pow SDL_pow
#define sinf SDL_sinf
#define sqrt SDL_sqrt
#define sqrtf SDL_sqrtf
#define tanf SDL_tanf
#define roundf SDL_roundf
#ifndef FLT_MAX
#define FLT_MAX 3.402823466e+38F
#endif
#undef HAVE_STDIO_H
#define NSVG_EXPORT static
#define NANOSVG_IMPLEMENTATION
#include "frontend/vendor/nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "frontend/vendor/nanosvgrast.h"

#undef free
#undef malloc
#undef memcpy
#undef memset
#undef qsort
#undef realloc
#undef sscanf
#undef strchr
#undef strcmp
#undef strncmp
#undef strncpy
#undef strlen
#undef strstr
#undef strtol
#undef strtoll
#undef acosf
#undef atan2f
#undef cosf
#undef ceilf
#undef fabs
#undef fabsf
#undef floorf
#undef fmodf
#undef pow
#undef sinf
#undef sqrt
#undef sqrtf
#undef tanf
#undef roundf

#include <algorithm>
#include <vector>

namespace boingy::frontend {

struct SvgRaster::Nanosvg {
  NSVGimage* image = nullptr;
  NSVGrasterizer* r = nullptr;
  // The pass under way: the fill (0) or the stroke (1) of `shape`, its edges sorted when `ready`.
  NSVGshape* shape = nullptr;
  int pass = 0;
  bool ready = false;
  char fill_rule = NSVG_FILLRULE_NONZERO;
  NSVGcachedPaint cache{};
  // nsvg__rasterizeSortedEdges' own state between its rows.
  NSVGactiveEdge* active = nullptr;
  int edge = 0;

  ~Nanosvg() {
    if (r != nullptr) nsvgDeleteRasterizer(r);
    if (image != nullptr) nsvgDelete(image);
  }
};

namespace {

// nsvg__scanlineSolid for `count` pixels from `dst` under the coverage `cover`, with the same
// sums, but for two kinds of pixel that come out the same without them: one with no coverage is
// left as it is, and one wholly covered by an opaque colour becomes that colour. A backdrop is
// mostly such pixels. Radial gradients are nsvg__scanlineSolid's own.
void blend_row(unsigned char* dst, int count, const unsigned char* cover, int x, int y, float tx, float ty, float scale,
               NSVGcachedPaint* cache) {
  if (cache->type != NSVG_PAINT_COLOR && cache->type != NSVG_PAINT_LINEAR_GRADIENT) {
    nsvg__scanlineSolid(dst, count, const_cast<unsigned char*>(cover), x, y, tx, ty, scale, cache);
    return;
  }
  const bool linear = cache->type == NSVG_PAINT_LINEAR_GRADIENT;
  const float* t = cache->xform;
  float fx = (static_cast<float>(x) - tx) / scale;
  const float fy = (static_cast<float>(y) - ty) / scale;
  const float dx = 1.0f / scale;
  for (int i = 0; i < count; i++, dst += 4, fx += dx) {
    const int coverage = cover[i];
    if (coverage == 0) continue;
    unsigned int c = cache->colors[0];
    if (linear) {
      const float gy = fx * t[1] + fy * t[3] + t[5];
      c = cache->colors[static_cast<int>(nsvg__clampf(gy * 255.0f, 0, 255.0f))];
    }
    const int cr = c & 0xff;
    const int cg = (c >> 8) & 0xff;
    const int cb = (c >> 16) & 0xff;
    const int ca = (c >> 24) & 0xff;
    if (coverage == 255 && ca == 255) {
      dst[0] = static_cast<unsigned char>(cr);
      dst[1] = static_cast<unsigned char>(cg);
      dst[2] = static_cast<unsigned char>(cb);
      dst[3] = 255;
      continue;
    }
    const int a = nsvg__div255(coverage * ca);
    const int ia = 255 - a;
    dst[0] = static_cast<unsigned char>(nsvg__div255(cr * a) + nsvg__div255(ia * dst[0]));
    dst[1] = static_cast<unsigned char>(nsvg__div255(cg * a) + nsvg__div255(ia * dst[1]));
    dst[2] = static_cast<unsigned char>(nsvg__div255(cb * a) + nsvg__div255(ia * dst[2]));
    dst[3] = static_cast<unsigned char>(a + nsvg__div255(ia * dst[3]));
  }
}

// Rows of the surface zeroed in one piece.
constexpr int kClearRows = 32;

// A surface of `width` x `height` RGBA32 pixels, rows packed, its memory as it comes; null when
// there is no memory for it.
SurfaceHandle uncleared_surface(int width, int height) {
  const std::size_t pitch = 4u * static_cast<std::size_t>(width);
  void* pixels = SDL_malloc(pitch * static_cast<std::size_t>(height));
  if (pixels == nullptr) return nullptr;
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, static_cast<int>(pitch), SDL_PIXELFORMAT_RGBA32));
  if (!surface) {
    SDL_free(pixels);
    return nullptr;
  }
  surface->flags &= ~static_cast<Uint32>(SDL_PREALLOC);  // the surface owns it
  return surface;
}

// Whether no edge reaches row `y`: none is active and the next to be taken begins below it.
bool untouched(const SvgRaster::Nanosvg& n, int y) {
  return n.active == nullptr &&
         (n.edge >= n.r->nedges || n.r->edges[n.edge].y0 > static_cast<float>(y * NSVG__SUBSAMPLES + NSVG__SUBSAMPLES - 1) + 0.5f);
}

// Row `y` of nsvg__rasterizeSortedEdges, the same statements in the same order, with its state kept
// in `n` between rows. A row that no edge reaches is passed over untouched: there it would only
// clear its scanline and blit nothing.
void rasterize_row(SvgRaster::Nanosvg& n, int y, float scale) {
  NSVGrasterizer* r = n.r;
  const float tx = 0.0f;
  const float ty = 0.0f;
  const int maxWeight = (255 / NSVG__SUBSAMPLES);
  if (untouched(n, y)) return;
  SDL_memset(r->scanline, 0, static_cast<std::size_t>(r->width));
  int xmin = r->width;
  int xmax = 0;
  for (int s = 0; s < NSVG__SUBSAMPLES; ++s) {
    const float scany = static_cast<float>(y * NSVG__SUBSAMPLES + s) + 0.5f;
    NSVGactiveEdge** step = &n.active;
    while (*step) {
      NSVGactiveEdge* z = *step;
      if (z->ey <= scany) {
        *step = z->next;
        nsvg__freeActive(r, z);
      } else {
        z->x += z->dx;
        step = &((*step)->next);
      }
    }
    for (;;) {
      int changed = 0;
      step = &n.active;
      while (*step && (*step)->next) {
        if ((*step)->x > (*step)->next->x) {
          NSVGactiveEdge* t = *step;
          NSVGactiveEdge* q = t->next;
          t->next = q->next;
          q->next = t;
          *step = q;
          changed = 1;
        }
        step = &(*step)->next;
      }
      if (!changed) break;
    }
    while (n.edge < r->nedges && r->edges[n.edge].y0 <= scany) {
      if (r->edges[n.edge].y1 > scany) {
        NSVGactiveEdge* z = nsvg__addActive(r, &r->edges[n.edge], scany);
        if (z == nullptr) break;
        if (n.active == nullptr) {
          n.active = z;
        } else if (z->x < n.active->x) {
          z->next = n.active;
          n.active = z;
        } else {
          NSVGactiveEdge* p = n.active;
          while (p->next && p->next->x < z->x) p = p->next;
          z->next = p->next;
          p->next = z;
        }
      }
      n.edge++;
    }
    if (n.active != nullptr) nsvg__fillActiveEdges(r->scanline, r->width, n.active, maxWeight, &xmin, &xmax, n.fill_rule);
  }
  if (xmin < 0) xmin = 0;
  if (xmax > r->width - 1) xmax = r->width - 1;
  if (xmin <= xmax) {
    blend_row(&r->bitmap[y * r->stride] + xmin * 4, xmax - xmin + 1, &r->scanline[xmin], xmin, y, tx, ty, scale, &n.cache);
  }
}

}  // namespace

SurfaceHandle zeroed_surface(int width, int height, std::uint32_t format) {
  // Memory that the system gives zeroed, page by page as the rows are first written, instead of
  // clearing megabytes at once; the surface owns it.
  const std::size_t pitch = 4u * static_cast<std::size_t>(width);
  void* pixels = SDL_calloc(pitch, static_cast<std::size_t>(height));
  if (pixels == nullptr) return nullptr;
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, static_cast<int>(pitch), format));
  if (!surface) {
    SDL_free(pixels);
    return nullptr;
  }
  surface->flags &= ~static_cast<Uint32>(SDL_PREALLOC);
  return surface;
}

const char* SvgRaster::version() { return "nsvg-img2.6.3"; }

std::unique_ptr<SvgRaster> SvgRaster::start(const std::string& svg, int width, int height, std::string& problem) {
  std::unique_ptr<SvgRaster> raster(new SvgRaster());
  raster->svg_ = std::make_unique<Nanosvg>();
  Nanosvg& n = *raster->svg_;
  // The parser writes into the text it parses.
  std::vector<char> text(svg.begin(), svg.end());
  text.push_back('\0');
  n.image = nsvgParse(text.data(), "px", 96.0f);
  if (n.image == nullptr || n.image->width <= 0.0f || n.image->height <= 0.0f) {
    problem = "Couldn't parse SVG image";
    return nullptr;
  }
  n.r = nsvgCreateRasterizer();
  if (n.r == nullptr) {
    problem = "Couldn't create SVG rasterizer";
    return nullptr;
  }
  const float scale_x = static_cast<float>(width) / n.image->width;
  const float scale_y = static_cast<float>(height) / n.image->height;
  raster->scale_ = SDL_min(scale_x, scale_y);
  raster->width_ = static_cast<int>(SDL_ceilf(n.image->width * raster->scale_));
  raster->height_ = static_cast<int>(SDL_ceilf(n.image->height * raster->scale_));
  if (raster->width_ < 1 || raster->height_ < 1 || raster->width_ > 16384 || raster->height_ > 16384) {
    problem = "Couldn't parse SVG image";
    return nullptr;
  }
  raster->surface_ = uncleared_surface(raster->width_, raster->height_);
  if (!raster->surface_) {
    problem = "has no memory for its " + std::to_string(raster->width_) + "x" + std::to_string(raster->height_) + " pixels";
    return nullptr;
  }
  NSVGrasterizer* r = n.r;
  r->bitmap = static_cast<unsigned char*>(raster->surface_->pixels);
  r->width = raster->width_;
  r->height = raster->height_;
  r->stride = raster->surface_->pitch;
  if (r->width > r->cscanline) {
    r->cscanline = r->width;
    r->scanline = static_cast<unsigned char*>(SDL_realloc(r->scanline, static_cast<std::size_t>(r->width)));
    if (r->scanline == nullptr) {
      problem = "has no memory for its rasterizer";
      return nullptr;
    }
  }
  n.shape = n.image->shapes;
  return raster;
}

SvgRaster::~SvgRaster() = default;

void SvgRaster::begin_pass() {
  Nanosvg& n = *svg_;
  NSVGrasterizer* r = n.r;
  const float tx = 0.0f;
  const float ty = 0.0f;
  while (n.shape != nullptr) {
    NSVGshape* shape = n.shape;
    const bool draws = (shape->flags & NSVG_FLAGS_VISIBLE) != 0 &&
                       (n.pass == 0 ? shape->fill.type != NSVG_PAINT_NONE
                                    : shape->stroke.type != NSVG_PAINT_NONE && (shape->strokeWidth * scale_) > 0.01f);
    if (!draws) {
      if (++n.pass == 2) {
        n.pass = 0;
        n.shape = shape->next;
      }
      continue;
    }
    nsvg__resetPool(r);
    r->freelist = nullptr;
    r->nedges = 0;
    if (n.pass == 0) nsvg__flattenShape(r, shape, scale_);
    else nsvg__flattenShapeStroke(r, shape, scale_);
    for (int i = 0; i < r->nedges; i++) {
      NSVGedge* e = &r->edges[i];
      e->x0 = tx + e->x0;
      e->y0 = (ty + e->y0) * NSVG__SUBSAMPLES;
      e->x1 = tx + e->x1;
      e->y1 = (ty + e->y1) * NSVG__SUBSAMPLES;
    }
    if (r->nedges != 0) SDL_qsort(r->edges, static_cast<std::size_t>(r->nedges), sizeof(NSVGedge), nsvg__cmpEdge);
    if (n.pass == 0) {
      nsvg__initPaint(&n.cache, &shape->fill, shape->opacity);
      n.fill_rule = shape->fillRule;
    } else {
      nsvg__initPaint(&n.cache, &shape->stroke, shape->opacity);
      n.fill_rule = NSVG_FILLRULE_NONZERO;
    }
    n.active = nullptr;
    n.edge = 0;
    n.ready = true;
    row_ = 0;
    return;
  }
}

void SvgRaster::step() {
  Nanosvg& n = *svg_;
  switch (phase_) {
    case Phase::kClear: {
      const int rows = SDL_min(kClearRows, height_ - row_);
      SDL_memset(static_cast<unsigned char*>(surface_->pixels) + row_ * surface_->pitch, 0,
                 static_cast<std::size_t>(rows) * static_cast<std::size_t>(surface_->pitch));
      row_ += rows;
      if (row_ == height_) {
        phase_ = Phase::kShapes;
        row_ = 0;
      }
      return;
    }
    case Phase::kShapes:
      if (!n.ready) {
        steps_per_reading_ = 1;  // another shape's rows may cost more
        begin_pass();
        if (n.shape == nullptr) {
          phase_ = Phase::kUnpremultiply;
          row_ = 0;
        }
        return;
      }
      // The rows above the shape's first edge are passed over in one piece (the last is left to
      // the ordinary step, which ends the pass): a piece each, they cost a clock read a row.
      while (row_ + 1 < height_ && untouched(n, row_)) ++row_;
      rasterize_row(n, row_, scale_);
      // A pass whose edges have all been taken and have all ended draws nothing further down.
      if (++row_ == height_ || (n.active == nullptr && n.edge >= n.r->nedges)) {
        n.ready = false;
        if (++n.pass == 2) {
          n.pass = 0;
          n.shape = n.shape->next;
        }
      }
      return;
    case Phase::kUnpremultiply: {
      // nsvg__unpremultiplyAlpha's first loop, a row.
      unsigned char* row = static_cast<unsigned char*>(surface_->pixels) + row_ * surface_->pitch;
      for (int x = 0; x < width_; x++) {
        const int r = row[0], g = row[1], b = row[2], a = row[3];
        if (a != 0 && a != 255) {  // divided by 255, a colour stays as it is
          row[0] = static_cast<unsigned char>(r * 255 / a);
          row[1] = static_cast<unsigned char>(g * 255 / a);
          row[2] = static_cast<unsigned char>(b * 255 / a);
        }
        row += 4;
      }
      if (++row_ == height_) {
        phase_ = Phase::kDefringe;
        row_ = 0;
      }
      return;
    }
    case Phase::kDefringe: {
      // Its second loop, a row.
      const int stride = surface_->pitch;
      const int y = row_;
      const int w = width_;
      const int h = height_;
      unsigned char* row = static_cast<unsigned char*>(surface_->pixels) + y * stride;
      for (int x = 0; x < w; x++) {
        int r = 0, g = 0, b = 0, a = row[3], count = 0;
        if (a == 0) {
          if (x - 1 > 0 && row[-1] != 0) {
            r += row[-4];
            g += row[-3];
            b += row[-2];
            count++;
          }
          if (x + 1 < w && row[7] != 0) {
            r += row[4];
            g += row[5];
            b += row[6];
            count++;
          }
          if (y - 1 > 0 && row[-stride + 3] != 0) {
            r += row[-stride];
            g += row[-stride + 1];
            b += row[-stride + 2];
            count++;
          }
          if (y + 1 < h && row[stride + 3] != 0) {
            r += row[stride];
            g += row[stride + 1];
            b += row[stride + 2];
            count++;
          }
          if (count > 0) {
            row[0] = static_cast<unsigned char>(r / count);
            row[1] = static_cast<unsigned char>(g / count);
            row[2] = static_cast<unsigned char>(b / count);
          }
        }
        row += 4;
      }
      if (++row_ == height_) {
        phase_ = Phase::kDone;
        n.r->bitmap = nullptr;
      }
      return;
    }
    case Phase::kDone:
      return;
  }
}

bool SvgRaster::advance(std::uint64_t deadline) {
  if (deadline == UINT64_MAX) {
    // No deadline, no clock: a call to it costs as much as a row on the web.
    while (phase_ != Phase::kDone) step();
    return true;
  }
  // The clock is read every few pieces: as many as take about kClockEvery by the last reading,
  // so that short rows (a small sprite's) are not mostly clock readings; at least one a call.
  static const double ticks_per_second = static_cast<double>(SDL_GetPerformanceFrequency());
  const auto every = static_cast<std::uint64_t>(kClockEvery * ticks_per_second);
  std::uint64_t last = SDL_GetPerformanceCounter();
  for (;;) {
    for (int i = 0; i < steps_per_reading_ && phase_ != Phase::kDone; ++i) step();
    if (phase_ == Phase::kDone) return true;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (now >= deadline) return false;
    if (now - last < every / 2) steps_per_reading_ = std::min(steps_per_reading_ * 2, kMostStepsPerReading);
    else if (now - last > every * 2) steps_per_reading_ = std::max(steps_per_reading_ / 2, 1);
    last = now;
  }
}

SurfaceHandle SvgRaster::take() {
  if (phase_ != Phase::kDone) return nullptr;
  return std::move(surface_);
}

}  // namespace boingy::frontend
