#include "frontend/play.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <SDL.h>

#include "frontend/sanitizers.h"
#include "frontend/session.h"

#if defined(BOINGY_LEAK_CHECKED)
// LeakSanitizer's suppressions for the window, compiled in so that every sanitized run has them:
// SDL opens a D-Bus connection (input methods, the screen saver) and SDL 2.26 closes it without
// shutting libdbus down, which keeps a buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace boingy::frontend {

namespace {

// With BOINGY_FRAME_STATS set, the time each frame's work takes (events, the scene's frame, the
// drawing and its presentation, the store's commit; not the wait for the next frame) is kept and
// summed up on stderr at the end.
class FrameStats {
 public:
  FrameStats() : on_(std::getenv("BOINGY_FRAME_STATS") != nullptr) {}
  bool on() const { return on_; }
  void add(double milliseconds) { times_.push_back(milliseconds); }
  ~FrameStats() {
    if (!on_ || times_.empty()) return;
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : sorted) sum += t;
    std::cerr << "boingy play: " << sorted.size() << " frames; work per frame: mean " << sum / sorted.size()
              << " ms, median " << sorted[sorted.size() / 2] << " ms, 99th percentile "
              << sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)] << " ms\n";
  }

 private:
  bool on_;
  std::vector<double> times_;
};

// Without vsync (a software renderer), the desktop loop waits out the rest of a 60 Hz frame.
constexpr Uint64 kFrameMilliseconds = 16;

}  // namespace

int play(const PlayOptions& options, const Registry& registry) {
  int code = 0;
  std::unique_ptr<PlaySession> session = PlaySession::open(options, registry, code);
  if (!session) return code;
  FrameStats stats;
  for (;;) {
    const Uint64 start = SDL_GetTicks64();
    const Uint64 counter = stats.on() ? SDL_GetPerformanceCounter() : 0;
    if (!session->frame()) break;
    if (stats.on()) {
      stats.add(1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - counter) /
                static_cast<double>(SDL_GetPerformanceFrequency()));
    }
    const Uint64 spent = SDL_GetTicks64() - start;
    if ((!session->window().vsync() || session->window().minimized()) && spent < kFrameMilliseconds) {
      SDL_Delay(static_cast<Uint32>(kFrameMilliseconds - spent));
    }
  }
  // Progress the last save could not write is lost: the player must hear it, and so must a script.
  if (const std::optional<std::string> lost = session->close()) {
    std::cerr << "boingy play: " << *lost << '\n';
    return 1;
  }
  return 0;
}

}  // namespace boingy::frontend
