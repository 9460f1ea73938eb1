#include "frontend/play.h"

#include <signal.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <SDL.h>

#include "frontend/frame_pacer.h"
#include "frontend/sanitizers.h"
#include "frontend/session.h"

#if defined(BOINGY_LEAK_CHECKED)
// LeakSanitizer's suppressions for the window, compiled in so that every sanitized run has them:
// SDL opens a D-Bus connection (input methods, the screen saver) and SDL 2.26 closes it without
// shutting libdbus down, which keeps a buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif

namespace boingy::frontend {

namespace {

// With BOINGY_FRAME_STATS set, the time each frame's work takes (events, the scene's frame, the
// drawing and its presentation, the store's commit; not the wait for the next frame) is kept and
// summed up on stderr at the end, with the frames a second the loop ran at and the longest frame
// after the first that prepared sprites.
class FrameStats {
 public:
  FrameStats() : on_(std::getenv("BOINGY_FRAME_STATS") != nullptr) {}
  bool on() const { return on_; }
  void add(double milliseconds, bool prepared_sprites) {
    if (times_.empty()) first_ = SDL_GetPerformanceCounter();
    last_ = SDL_GetPerformanceCounter();
    if (prepared_sprites && !times_.empty()) preparing_.push_back(milliseconds);
    times_.push_back(milliseconds);
  }
  ~FrameStats() {
    if (!on_ || times_.empty()) return;
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : sorted) sum += t;
    const double seconds = static_cast<double>(last_ - first_) / static_cast<double>(SDL_GetPerformanceFrequency());
    std::cerr << "boingy play: " << sorted.size() << " frames";
    if (sorted.size() > 1 && seconds > 0) std::cerr << " (" << static_cast<double>(sorted.size() - 1) / seconds << " a second)";
    std::cerr << "; work per frame: mean " << sum / static_cast<double>(sorted.size()) << " ms, median "
              << sorted[sorted.size() / 2] << " ms, 99th percentile "
              << sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)]
              << " ms; frames after the first that prepared sprites: " << preparing_.size();
    if (!preparing_.empty()) std::cerr << ", the longest " << *std::max_element(preparing_.begin(), preparing_.end()) << " ms";
    std::cerr << '\n';
  }

 private:
  bool on_;
  std::vector<double> times_;
  std::vector<double> preparing_;
  Uint64 first_ = 0;
  Uint64 last_ = 0;
};

// SIGTERM (or SIGINT) ends the game within a second, whatever it is doing: the frame loop sees the
// request and quits as the window's close does, its last save waiting a short while only for
// another program's lock; a game held up anywhere else (a blocked call, a long frame) is ended by
// the signal itself once the second is up. SDL's own handler only queues a quit event, which a
// game held up never reads.
class QuitSignal {
 public:
  QuitSignal() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction asked {};
    asked.sa_handler = on_quit;
    sigemptyset(&asked.sa_mask);
    sigaction(SIGTERM, &asked, nullptr);
    sigaction(SIGINT, &asked, nullptr);
    struct sigaction late {};
    late.sa_handler = on_deadline;
    sigemptyset(&late.sa_mask);
    sigaction(SIGALRM, &late, nullptr);
  }
  ~QuitSignal() { disarm(); }
  QuitSignal(const QuitSignal&) = delete;
  QuitSignal& operator=(const QuitSignal&) = delete;

  static bool asked() { return signal_ != 0; }
  // The game has quit in order: what is left (the sanitizers' checks at exit) is not held to the
  // deadline.
  static void disarm() {
    itimerval none{};
    setitimer(ITIMER_REAL, &none, nullptr);
  }
  // What the last save may wait for another program's lock once the quit was asked for.
  static constexpr std::chrono::milliseconds kStoreWait{300};

 private:
  static void on_quit(int number) {
    if (signal_ != 0) return;
    signal_ = number;
    itimerval deadline{};
    deadline.it_value.tv_usec = 900000;
    setitimer(ITIMER_REAL, &deadline, nullptr);
  }
  static void on_deadline(int) {
    const int number = signal_ != 0 ? static_cast<int>(signal_) : SIGTERM;
    signal(number, SIG_DFL);
    raise(number);
  }
  static inline volatile std::sig_atomic_t signal_ = 0;
};

}  // namespace

int play(const PlayOptions& options, const Registry& registry) {
  int code = 0;
  const QuitSignal quit;
  // The store's backup (or the making of a first store), the window's icon, the sound's device and
  // the pads wait for the first frame, which they would hold up: they come a piece between each
  // frame and the next from then on.
  PlayOptions opening = options;
  opening.finish_later = true;
  std::unique_ptr<PlaySession> session = PlaySession::open(opening, registry, code);
  if (!session) return code;
  bool opening_due = true;
  FrameStats stats;
  FramePacer pacer;
  for (int frame = 0; !options.frames || frame < *options.frames; ++frame) {
    if (QuitSignal::asked()) break;
    pacer.frame_starts(SDL_GetPerformanceCounter());
    const Uint64 counter = stats.on() ? SDL_GetPerformanceCounter() : 0;
    if (!session->frame()) break;
    if (stats.on()) {
      stats.add(1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - counter) /
                    static_cast<double>(SDL_GetPerformanceFrequency()),
                session->game().prepared_sprites());
      // The start-up benchmark times the launch up to this line.
      if (frame == 0) std::cerr << "boingy play: the first frame is presented" << std::endl;
    }
    if (options.frames && frame + 1 == *options.frames) break;
    if (opening_due) opening_due = session->finish_opening_piece();
    SDL_Delay(pacer.wait_after_frame(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency(),
                                     FramePacer::rate_of(session->window().sdl())));
  }
  // Progress the last save could not write is lost: the player must hear it, and so must a script.
  const std::optional<std::string> lost = session->close(QuitSignal::asked() ? QuitSignal::kStoreWait : PrefStore::kQuitWait);
  QuitSignal::disarm();
  if (lost) {
    std::cerr << "boingy play: " << *lost << '\n';
    return 1;
  }
  return 0;
}

}  // namespace boingy::frontend
