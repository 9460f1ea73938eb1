#pragma once

// Every limit and share of time the sprites keep to, in one place.

#include <cstddef>

namespace boingy::frontend {

// Worker processes that rasterize sprites at once on the desktop (the game itself is the rest).
inline constexpr int kRasterWorkers = 3;
// A sprite whose raster takes more than this of its worker's processor time (seconds) is given up
// on: its worker is stopped and its objects are drawn as shapes. The game's largest backdrop takes
// about 30 ms. A raster that takes kRasterWallSeconds of the clock, however busy the machine, too.
inline constexpr double kRasterSeconds = 3.0;
inline constexpr double kRasterWallSeconds = 30.0;
// A worker that has not said it is up this long after it was started (seconds) is taken for one
// that cannot start: its job fails.
inline constexpr double kWorkerStartSeconds = 30.0;
// The most memory a worker may hold while it rasterizes (bytes resident); past it, the same.
inline constexpr long long kRasterBytes = 384ll << 20;
// How often a waiting caller looks at a busy worker's time and memory (seconds).
inline constexpr double kRasterWatchEvery = 0.02;

// Images a browser decodes at once: each holds its pixels until their texture is made, and a phone
// has little memory to spare.
inline constexpr int kBrowserDecodes = 1;

// Sprites whose pixels may wait for their textures at once; the others' pixels are taken from the
// rasterizer only as these are made.
inline constexpr int kTexturesWaiting = 2;

// The first frame waits this long at most for the sprites it shows (seconds): a start with no
// kept rasters shows the title whole rather than filling it in. No later frame waits for one.
inline constexpr double kFirstFrameWait = 1.0;
// A frame turns finished rasters into textures for this long (seconds), a step at least: a
// texture, or a band of this many bytes of a larger one, so that one large backdrop does not hold
// a frame up for its whole upload.
inline constexpr double kTextureWork = 0.002;
inline constexpr std::size_t kTextureBandBytes = std::size_t{1} << 20;
// Once every sprite is asked for, the sizes the scene draws them at are looked at every this many
// frames, for one drawn larger (a bigger window, a bigger scale).
inline constexpr int kLookEvery = 30;
// A sprite drawn larger than it was made is made again this much larger than drawn, so that a scale
// that grows by steps does not make it again at every step.
inline constexpr float kGrowthSlack = 1.0f / 16;

}  // namespace boingy::frontend
