#pragma once

#include <SDL.h>

namespace boingy::frontend {

// Keeps the desktop's frame loop from running faster than the display shows frames. It goes by the
// time each frame has taken, its presentation included, not by whether the renderer says that it
// waits for the display: SDL's software renderer says so and never waits, and a renderer that does
// wait has already used up the frame's time when its presentation returns, so then nothing is added.
class FramePacer {
 public:
  // The display's rate, or 60 when it does not say.
  static int rate_of(SDL_Window* window) {
    SDL_DisplayMode mode{};
    return SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  }

  // At the start of each frame, `now` as SDL_GetPerformanceCounter gives it.
  void frame_starts(Uint64 now) {
    // A frame that starts late (the one before it was long, or waited for the display) is counted
    // from when it starts: no frame is made short to catch up.
    if (!started_ || now > start_) start_ = now;
    started_ = true;
  }

  // Milliseconds to wait, at `now` at the end of a frame (`frequency` counts a second), before the
  // next frame may start on a display of `hz` frames a second.
  Uint32 wait_after_frame(Uint64 now, Uint64 frequency, int hz) {
    start_ += frequency / static_cast<Uint64>(hz > 0 ? hz : 60);
    if (start_ <= now) return 0;
    // Rounded up, so that waiting never falls short of the display's frame.
    return static_cast<Uint32>(((start_ - now) * 1000 + frequency - 1) / frequency);
  }

 private:
  bool started_ = false;
  Uint64 start_ = 0;  // when the frame started; after wait_after_frame, when the next may start
};

}  // namespace boingy::frontend
