#pragma once

#include <SDL.h>

namespace boingy::frontend {

// Seconds between frames. After a reset (a resume from the background) the next frame counts as
// no time at all, so the game carries on where it stopped instead of leaping ahead.
class FrameClock {
 public:
  double tick() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double seconds =
        last_ == 0 ? 0.0 : static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    return seconds;
  }
  void reset() { last_ = 0; }
  // The time until now is not the game's: the next tick counts from here.
  void restart() { last_ = SDL_GetPerformanceCounter(); }

 private:
  Uint64 last_ = 0;
};

}  // namespace boingy::frontend
