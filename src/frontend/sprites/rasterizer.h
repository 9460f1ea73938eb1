#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/sdl_handles.h"

namespace boingy::frontend {

// A sprite file to be made into pixels at a size: an SVG rasterized to fit `width` x `height`
// (its own shape kept), a PNG decoded at its own size.
struct RasterJob {
  std::size_t sprite = 0;  // the asker's own number for it, handed back with the result
  std::filesystem::path path;
  int width = 0;
  int height = 0;
};

// A job's end: its pixels (not premultiplied; RGBA32 from the desktop's workers, ARGB8888 from the
// browser), or why there are none.
struct RasterDone {
  std::size_t sprite = 0;
  int width = 0;  // as asked
  int height = 0;
  SurfaceHandle pixels;
  std::string problem;
  std::string kept_as;  // the raster cache's entry that holds the pixels, if one does
};

// Makes sprites' pixels away from the frame loop, which only hands jobs in and takes results out,
// never waiting for one. On the desktop a few worker processes (this program run again as its own
// rasterizer) decode the files with SDL_image: a hostile file that would spin or take gigabytes in
// the decoder is stopped by the limits in sprite_budget.h, and its sprite reported as failed,
// while the game goes on and still hears SIGTERM. In the browser the browser's own image decoder
// makes them, between frames, and the page keeps them in IndexedDB for the next visit.
class Rasterizer {
 public:
  // `kept_in`: the raster cache's folder, where the desktop's workers look for a raster before they
  // make it, and keep the ones they make; none on the web.
  explicit Rasterizer(std::optional<std::filesystem::path> kept_in = std::nullopt);
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Jobs are made in the order given, a few at a time; an `urgent` one (a sprite on the screen)
  // before those waiting.
  void submit(RasterJob job, bool urgent = false);
  // Moves the jobs finished since the last call into `done`.
  void collect(std::vector<RasterDone>& done);
  // Waits up to `seconds` for every job given so far (none on the web, which cannot wait), then
  // collects as collect() does.
  void wait(double seconds, std::vector<RasterDone>& done);
  // Jobs given and not yet collected.
  std::size_t pending() const { return pending_; }
  // Whether wait() can wait: not in a browser, whose answers come only between frames.
  static bool can_wait();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::size_t pending_ = 0;
};

// The program a desktop worker process runs: this program's own file unless set (a test program
// sets the game's).
void set_raster_worker_program(std::filesystem::path program);

// The body of a worker process: reads jobs on standard input and writes their pixels on standard
// output until its input ends, looking in and keeping to the raster cache in `kept_in` (none: no
// cache). The game's `main` runs it when its first argument is kRasterWorkerFlag, the cache's
// folder in the second (empty for none); it returns the process's exit code.
inline constexpr const char* kRasterWorkerFlag = "--raster-worker";
int run_raster_worker(const char* kept_in);

}  // namespace boingy::frontend
