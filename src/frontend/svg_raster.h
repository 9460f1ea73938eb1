#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/sdl_handles.h"

namespace boingy::frontend {

// An SVG rasterized a piece at a time: a shape's rows, a band of rows of the last passes, each
// piece short, so that a large sprite can be made across many frames, each giving it what time it
// has left. The rasterizer is SDL_image's own (vendor/), driven here shape by shape and row by row
// in the order its one-call rasterization takes, so that the pixels are those of
// IMG_LoadSizedSVG_RW for the same file and size, however the work is cut.
class SvgRaster {
 public:
  // Parses `svg` for a raster of at most `width` x `height` (each at least 1), keeping its shape;
  // null with the reason in `problem` when it has no size or cannot be parsed.
  static std::unique_ptr<SvgRaster> start(const std::string& svg, int width, int height, std::string& problem);
  ~SvgRaster();
  SvgRaster(const SvgRaster&) = delete;
  SvgRaster& operator=(const SvgRaster&) = delete;

  // The raster's size: the SVG's shape scaled to fit the size asked.
  int width() const { return width_; }
  int height() const { return height_; }

  // Works on until SDL's performance counter reaches `deadline`, or to the end; at least one piece
  // (a row of a shape at most, or one shape's edges) each call, and a few more past the deadline
  // when the pieces are short (the clock is read about every 50 us of work, not at every piece).
  // True once the raster is complete.
  bool advance(std::uint64_t deadline);
  bool done() const { return phase_ == Phase::kDone; }
  // The complete raster (RGBA32), once done; null before, or when its memory could not be had.
  SurfaceHandle take();

  // The rasterizer's own version, for naming the rasters it made.
  static const char* version();

  struct Nanosvg;  // the parsed image, the rasterizer and the state of the pass under way

 private:
  // kClear: the surface zeroed a band of rows at a time (the web's memory comes uncleared, and
  // megabytes cleared at once would be one long piece).
  enum class Phase { kClear, kShapes, kUnpremultiply, kDefringe, kDone };

  SvgRaster() = default;
  // One piece of the current phase.
  void step();
  // Readies the current shape's fill or stroke edges, or moves past it when it draws none.
  void begin_pass();

  std::unique_ptr<Nanosvg> svg_;
  SurfaceHandle surface_;
  int width_ = 0;
  int height_ = 0;
  float scale_ = 1;
  Phase phase_ = Phase::kClear;
  int row_ = 0;
  // Pieces made between two readings of the clock (see advance).
  static constexpr double kClockEvery = 50e-6;
  static constexpr int kMostStepsPerReading = 64;
  int steps_per_reading_ = 1;
};

// A surface of `width` x `height` 4-byte pixels of `format`, rows packed, all zero, whose memory is
// only touched when it is written; null when there is no memory for it.
SurfaceHandle zeroed_surface(int width, int height, std::uint32_t format);

}  // namespace boingy::frontend
