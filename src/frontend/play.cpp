#include "frontend/play.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/log.h"
#include "engine/scene_loader.h"
#include "frontend/game.h"
#include "frontend/sanitizers.h"
#include "platform/browser.h"
#include "platform/calendar.h"
#include "platform/file_error.h"
#include "platform/settings_file.h"
#include "platform/store.h"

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

namespace fs = std::filesystem;

constexpr const char* kDefaultScene = "assets/scenes/main.json";
// Without vsync (a software renderer), the desktop loop waits out the rest of a 60 Hz frame.
constexpr Uint64 kFrameMilliseconds = 16;

fs::path default_scene() {
  if (fs::exists(kDefaultScene)) return kDefaultScene;
  if (char* base = SDL_GetBasePath()) {
    const fs::path beside = fs::path(base).parent_path().parent_path() / kDefaultScene;
    SDL_free(base);
    if (fs::exists(beside)) return beside;
  }
  return kDefaultScene;
}

// SDL and its libraries for the time the window is open.
class SdlSession {
 public:
  SdlSession() {
    // Touches are counted from the finger events; mouse clicks must not come back as touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      problem_ = "SDL cannot start: " + std::string(SDL_GetError());
      return;
    }
    if (TTF_Init() != 0) {
      problem_ = std::string("the font renderer cannot start: ") + TTF_GetError();
      return;
    }
    IMG_Init(IMG_INIT_PNG);
  }
  ~SdlSession() {
    IMG_Quit();
    if (TTF_WasInit() != 0) TTF_Quit();
    SDL_Quit();
  }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  const std::string& problem() const { return problem_; }

 private:
  std::string problem_;
};

int run_window(Scene& scene, ViewButtons buttons, PrefStore& store, const Settings& settings) {
  SdlSession sdl;
  if (!sdl.problem().empty()) {
    std::cerr << "boingy play: " << sdl.problem() << '\n';
    return 1;
  }
  std::string problem;
  std::unique_ptr<Window> window = Window::open(scene.view(), problem);
  if (!window) {
    std::cerr << "boingy play: " << problem << '\n';
    return 1;
  }
  Audio audio(!settings.sound);
  FontLibrary fonts;
  Game game(scene, std::move(buttons), store, *window, audio, fonts);
  FrameStats stats;
  for (;;) {
    const Uint64 start = SDL_GetTicks64();
    const Uint64 counter = stats.on() ? SDL_GetPerformanceCounter() : 0;
    if (!game.frame()) break;
    if (stats.on()) {
      stats.add(1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - counter) /
                static_cast<double>(SDL_GetPerformanceFrequency()));
    }
    const Uint64 spent = SDL_GetTicks64() - start;
    if ((!window->vsync() || window->minimized()) && spent < kFrameMilliseconds) {
      SDL_Delay(static_cast<Uint32>(kFrameMilliseconds - spent));
    }
  }
  return 0;
}

}  // namespace

int play(const PlayOptions& options, const Registry& registry) {
  Log log;
  Settings settings;
  std::unique_ptr<PrefStore> store;
  try {
    if (options.settings) settings = load_settings(*options.settings);
    const fs::path store_path = options.store ? *options.store : default_store_path();
    try {
      store = PrefStore::open(store_path, [&log](const std::string& line) { log.error(line); });
    } catch (const StoreError& e) {
      std::cerr << "boingy play: the progress store " << store_path.string() << " cannot be opened: " << e.what() << '\n';
      return 1;
    }
    SystemCalendar calendar;
    SystemBrowser browser([&log](const std::string& line) { log.error(line); });
    const fs::path scene_path = options.scene ? *options.scene : default_scene();
    std::unique_ptr<Scene> scene = load_scene(scene_path, registry, Platform{*store, calendar, browser, settings}, log);
    std::vector<Problem> problems;
    ViewButtons buttons = resolve_view_buttons(*scene, problems);
    if (!problems.empty()) throw FileError(scene_path.string(), std::move(problems));

    const int code = run_window(*scene, std::move(buttons), *store, settings);
    scene.reset();
    // Progress the last save could not write is lost: the player must hear it, and so must a script.
    if (const std::optional<std::string> lost = store->close()) {
      std::cerr << "boingy play: " << *lost << '\n';
      return 1;
    }
    return code;
  } catch (const FileError& e) {
    std::cerr << e.what() << '\n';
    return 2;
  }
}

}  // namespace boingy::frontend
